#include "CustomObject.h"

void beginObjectFrame() {}

void unloadUnusedObjectTypes() {}

/*
 * Makes the device manager only when none exists yet; the sound manager is made once.
 */
#include "GLTestContext.h"
#include "DeviceManager.h"
#include "SoundManager.h"

void ensureGLContext() {
    if (!deviceManager) createDeviceManager("cubist-tests", "", 800, 600, false);
}

SoundManager* testSoundManager() {
    static SoundManager* sounds = new SoundManager("cubist-tests");
    return sounds;
}

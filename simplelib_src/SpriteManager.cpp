/*
 * Loads each image once per file name and shares it between sprites, counting how many sprites use
 * it; removeSprite drops the count and deletes the image with its entry when the count reaches
 * zero. Every sprite must be removed before the manager is destroyed.
 */
#include "SpriteManager.h"
#include "DeviceManager.h"
#include "ErrorReport.h"
#include "Image.h"
#include "Sprite.h"

#include <algorithm>

SpriteManager* spriteManager = nullptr;

SpriteManager::SpriteManager(const std::string& defaultTextureName_) : defaultTextureName(defaultTextureName_) {}

SpriteManager::~SpriteManager() {
    ASSERT(sprites.size() == 0);
    // Never meets a sprite, as the check above ends the program first; kept with its condition text.
    for (auto it = sprites.begin(); it != sprites.end(); ++it) ASSERT((*it) != NULL);
}

Sprite* SpriteManager::addSprite(const std::string& fileName, int hotSpotAlignment) {
    // The cache key is the resolved name, so an empty name and the default texture's own name
    // share one image.
    const std::string name = fileName.empty() ? defaultTextureName : fileName;
    Image* image;
    auto found = loadedImages.find(name);
    if (found != loadedImages.end()) {
        ++found->second->nbSpritesUsingThisImage;
        image = found->second->image;
    } else {
        image = new Image(deviceManager, name, false);
        // The count starts at 1 for the sprite made below.
        loadedImages[name] = new LoadedImageInfo{1, image};
    }
    Sprite* tmpsprite = new Sprite(std::vector<Image*>(1, image), hotSpotAlignment);
    // Cannot fail after new; kept as the engine's check, with the condition text its report shows.
    ASSERT(tmpsprite != NULL);
    sprites.push_back(tmpsprite);
    return tmpsprite;
}

void SpriteManager::removeSprite(Sprite* sprite) {
    auto slot = std::find(sprites.begin(), sprites.end(), sprite);
    // A sprite not in the list, such as one already removed, is left alone.
    if (slot == sprites.end()) return;
    sprites.erase(slot);
    for (Image* image : sprite->images) {
        auto entry = loadedImages.begin();
        while (entry != loadedImages.end() && entry->second->image != image) ++entry;
        if (entry == loadedImages.end()) continue;
        LoadedImageInfo* lii = entry->second;
        ASSERT_MSG(lii->nbSpritesUsingThisImage > 0, "SpriteManager::removeSprite : the sprite has no image ?");
        // Two sprites on one image give a count of 2; the first removal leaves 1, the second
        // deletes the image.
        if (--lii->nbSpritesUsingThisImage == 0) {
            delete lii->image;
            delete lii;
            loadedImages.erase(entry);
        }
    }
    delete sprite;
}

#pragma once
#include "Sound_Abstract.h"

#include <string>

// One OpenAL buffer and one source at the listener, so the sound is heard the same everywhere.
// A file that cannot be read gives the null buffer: the sound plays silence. The device has a
// limited number of sources: a sound made past that limit has none (source 0) and, to play,
// takes the source of a sound that is not playing.
class Sound_OpenAL : public Sound_Abstract {
public:
    unsigned int buffer;  // owned
    unsigned int source;  // owned; 0 while the sound has none
    // Kept with the sound, not only on its source: a source changes hands, and each sound plays
    // with its own settings on whichever source it has.
    float farX;            // the source's x position
    bool looping = false;  // played again from the start each time it ends
    float volume = 1.f;    // the source's gain

    static Sound_OpenAL* create(const std::string& name);

    void play(bool wait) override;
    void setFarPosition(unsigned char value) override;
    bool isPlaying() override;
    ~Sound_OpenAL() override;
    void stop() override;
    void setLooping(bool looping) override;
    void setVolume(float volume) override;

private:
    Sound_OpenAL(unsigned int buffer, unsigned int source);
    // Takes the source of a sound that is not playing; false when every source plays.
    bool takeIdleSource();
    void attachSource(unsigned int source);
};

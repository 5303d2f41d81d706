#pragma once

// A sound effect as the player and the script use it.
class Sound_Abstract {
public:
    // Starts from the beginning (a playing sound restarts); wait blocks until it has finished.
    virtual void play(bool wait) = 0;
    // Moves the source away along x: nothing calls it.
    virtual void setFarPosition(unsigned char value) = 0;
    virtual bool isPlaying() = 0;
    virtual ~Sound_Abstract() {}
    virtual void stop() = 0;
    // Played again from the start each time it ends, until stopped.
    virtual void setLooping(bool looping) = 0;
    // 0 is silent, 1 the file's own loudness.
    virtual void setVolume(float volume) = 0;
};

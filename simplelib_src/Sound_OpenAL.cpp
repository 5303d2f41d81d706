/*
 * Wraps one OpenAL buffer and an optional source per sound, keeping every live sound in a shared
 * list so that a sound without a source can borrow one from a sound that is not playing. Looping,
 * gain and position are stored on the sound and pushed to whichever source it holds, both when a
 * setter runs and whenever a source is attached.
 */
#include "Sound_OpenAL.h"
#include "platform/Platform.h"

#include <AL/al.h>
#include <AL/alut.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Every sound alive, in creation order: the sounds that may lend their source.
std::vector<Sound_OpenAL*> allSounds;

// Only stopped and initial count as idle, so a paused source reads as playing and is never lent;
// if the query fails, state stays AL_STOPPED and the source reads as idle.
bool isSourcePlaying(ALuint source) {
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state != AL_STOPPED && state != AL_INITIAL;
}

// Each message has its own flag, so each warning prints at most once per run.
void sayOnce(bool& said, const char* line) {
    if (said) return;
    said = true;
    std::printf("%s\n", line);
}

bool saidNoMoreSources = false;
bool saidAllPlaying = false;

}  // namespace

Sound_OpenAL::Sound_OpenAL(unsigned int buffer_, unsigned int source_) : buffer(buffer_), source(0), farX(0.f) {
    allSounds.push_back(this);
    if (source_ != 0) attachSource(source_);
}

Sound_OpenAL* Sound_OpenAL::create(const std::string& name) {
    alListener3f(AL_POSITION, 0.f, 0.f, 0.f);
    // Clears any pending error, so the check below sees only what alGenSources reported.
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) {
        // A sound made past the device's limit keeps source 0 and borrows one at its first play.
        source = 0;
        sayOnce(saidNoMoreSources,
                "Sound: the audio device has no more sources; sounds share those of sounds that are not playing");
    }
    ALuint buffer = alutCreateBufferFromFile(name.c_str());
    return new Sound_OpenAL(buffer, source);
}

// The source may last have carried another sound's settings, so all of this sound's own settings
// and its buffer are written again.
void Sound_OpenAL::attachSource(unsigned int source_) {
    source = source_;
    alSource3f(source, AL_POSITION, farX, 0.f, 0.f);
    alSourcei(source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    alSourcef(source, AL_GAIN, volume);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
}

// Scans in creation order, so the earliest idle sound loses its source and must borrow again at
// its next play. The caller has source 0, so it skips itself.
bool Sound_OpenAL::takeIdleSource() {
    for (Sound_OpenAL* lender : allSounds) {
        if (lender->source == 0 || isSourcePlaying(lender->source)) continue;
        const ALuint taken = lender->source;
        lender->source = 0;
        alSourceStop(taken);  // back to a state that accepts a new buffer
        attachSource(taken);
        return true;
    }
    return false;
}

void Sound_OpenAL::play(bool wait) {
    if (source == 0 && !takeIdleSource()) {
        sayOnce(saidAllPlaying, "Sound: not played, every source of the audio device is playing");
        return;
    }
    alSourcePlay(source);
    if (!wait) return;
    while (isSourcePlaying(source)) platform::sleepMilliseconds(10);
}

void Sound_OpenAL::setFarPosition(unsigned char value) {
    // The engine's far position, value as it stands; nothing calls this, but the interface keeps it.
    double x = 2025500.0 - 100.0 * value;
    farX = static_cast<float>(x);
    if (source != 0) alSource3f(source, AL_POSITION, farX, 0.f, 0.f);
}

bool Sound_OpenAL::isPlaying() { return source != 0 && isSourcePlaying(source); }

// Removing this sound from the list first keeps takeIdleSource from ever reaching a deleted sound;
// the constructor pushed every sound, so find succeeds.
Sound_OpenAL::~Sound_OpenAL() {
    allSounds.erase(std::find(allSounds.begin(), allSounds.end(), this));
    if (source != 0) alDeleteSources(1, &source);
    alDeleteBuffers(1, &buffer);
}

void Sound_OpenAL::stop() {
    if (source != 0) alSourceStop(source);
}

// Stored even without a source, so a source borrowed later gets it.
void Sound_OpenAL::setLooping(bool looping_) {
    looping = looping_;
    if (source != 0) alSourcei(source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
}

void Sound_OpenAL::setVolume(float volume_) {
    volume = volume_;
    if (source != 0) alSourcef(source, AL_GAIN, volume);
}

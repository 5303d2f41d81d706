#pragma once
// One real window and GL context per test process, opened through the device manager on the
// first call and kept until the process ends (the window library cannot be started twice).
void ensureGLContext();

class SoundManager;
// The sound manager of the test process, made on the first call and kept: the audio library
// starts once per process.
SoundManager* testSoundManager();

#include "SoundManager.h"
#include "Sound_OpenAL.h"
#include "TempFolder.h"
#include "platform/Platform.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// 16-bit mono PCM WAV of a sine tone.
void writeTone(const std::string& path, double seconds, double amplitude) {
    const int rate = 22050;
    const int samples = static_cast<int>(rate * seconds);
    auto u32 = [](uint32_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 24)};
    };
    auto u16 = [](uint16_t v) { return std::string{static_cast<char>(v), static_cast<char>(v >> 8)}; };
    std::string data;
    for (int i = 0; i < samples; ++i)
        data +=
            u16(static_cast<uint16_t>(static_cast<int16_t>(amplitude * 32767 * std::sin(i * 2 * M_PI * 440 / rate))));
    std::string wav = "RIFF" + u32(36 + data.size()) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(rate) +
                      u32(rate * 2) + u16(2) + u16(16) + "data" + u32(data.size()) + data;
    std::ofstream(path, std::ios::binary) << wav;
}

bool waitUntil(Sound_Abstract* sound, bool playing, int milliseconds) {
    for (int waited = 0; waited < milliseconds; waited += 10) {
        if (sound->isPlaying() == playing) return true;
        platform::sleepMilliseconds(10);
    }
    return sound->isPlaying() == playing;
}

// A sound manager on a device limited to `sources` sources, and the 0.1 s tone "tone.wav", in
// the folder (for death tests: the limit stays with the process).
SoundManager* managerWithSources(const TempFolder& folder, int sources) {
    std::ofstream("alsoft.conf") << "[general]\nsources=" << sources << "\n";
    setenv("ALSOFT_CONF", (folder.path() + "/alsoft.conf").c_str(), 1);
    writeTone("tone.wav", 0.1, 0.5);
    return new SoundManager("cubist-tests");
}

class SoundTest : public testing::Test {
protected:
    void SetUp() override {
        writeTone("tone.wav", 0.2, 0.5);
        manager = new SoundManager("cubist-tests");
    }
    void TearDown() override { delete manager; }
    TempFolder folder;
    SoundManager* manager = nullptr;
};

}  // namespace

TEST_F(SoundTest, OneSoundPerName) {
    Sound_Abstract* first = manager->getSound("tone.wav");
    EXPECT_EQ(manager->getSound("tone.wav"), first);
    EXPECT_EQ(manager->sounds.size(), 1u);
    Sound_OpenAL* sound = dynamic_cast<Sound_OpenAL*>(first);
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(alIsSource(sound->source));
    EXPECT_TRUE(alIsBuffer(sound->buffer));
    EXPECT_NE(manager->getSound("./tone.wav"), first);  // names are compared as written
}

TEST_F(SoundTest, PlayingStates) {
    Sound_Abstract* sound = manager->getSound("tone.wav");
    EXPECT_FALSE(sound->isPlaying());  // never played
    sound->play(false);
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_TRUE(waitUntil(sound, false, 3000));  // a 0.2 s tone ends

    // Playing again while playing restarts from the beginning.
    ALuint source = dynamic_cast<Sound_OpenAL*>(sound)->source;
    sound->play(false);
    platform::sleepMilliseconds(120);
    ALint before = 0, after = 0;
    alGetSourcei(source, AL_SAMPLE_OFFSET, &before);
    sound->play(false);
    alGetSourcei(source, AL_SAMPLE_OFFSET, &after);
    EXPECT_GT(before, 0);
    EXPECT_LT(after, before);
    sound->play(true);  // waits for the end
    EXPECT_FALSE(sound->isPlaying());
}

TEST_F(SoundTest, MissingFileIsSilent) {
    Sound_Abstract* sound = manager->getSound("sound/none.wav");
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(dynamic_cast<Sound_OpenAL*>(sound)->buffer, 0u);
    sound->play(false);
    EXPECT_TRUE(waitUntil(sound, false, 1000));
}

// OpenAL Soft's wave back end writes what it mixes into a file: the tone must be in it.
TEST(SoundOutputDeathTest, PlayedToneReachesTheDevice) {
    EXPECT_EXIT(
        {
            TempFolder folder;
            const std::string out = folder.path() + "/out.wav";
            std::ofstream("alsoft.conf") << "[general]\ndrivers=wave\n[wave]\nfile=" << out << "\n";
            setenv("ALSOFT_CONF", (folder.path() + "/alsoft.conf").c_str(), 1);
            unsetenv("ALSOFT_DRIVERS");
            writeTone("tone.wav", 0.3, 0.5);
            SoundManager* manager = new SoundManager("cubist-tests");
            manager->getSound("tone.wav")->play(true);
            platform::sleepMilliseconds(200);
            delete manager;
            std::ifstream in(out, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // Find the loudest sample past the header, whatever the device's sample format.
            int loudest = 0;
            for (size_t i = 44; i + 1 < bytes.size(); i += 2) {
                int v = static_cast<int16_t>(static_cast<unsigned char>(bytes[i]) |
                                             (static_cast<unsigned char>(bytes[i + 1]) << 8));
                loudest = std::max(loudest, std::abs(v));
            }
            std::exit(bytes.size() > 1000 && loudest > 3000 ? 0 : 2);
        },
        testing::ExitedWithCode(0), "");
}

// Every distinct sound keeps a source, and the device has only so many (here 4): a sound made
// past the limit takes the source of one that is not playing, so it is heard all the same.
TEST(SoundSourcesDeathTest, SoundsPastTheSourceLimitStillPlay) {
    EXPECT_EXIT(
        {
            TempFolder folder;
            SoundManager* manager = managerWithSources(folder, 4);
            std::vector<Sound_Abstract*> sounds;
            std::string name = "tone.wav";
            for (int i = 0; i < 6; ++i, name = "./" + name) sounds.push_back(manager->getSound(name));
            if (dynamic_cast<Sound_OpenAL*>(sounds[5])->source != 0) std::exit(2);  // the limit holds
            for (Sound_Abstract* sound : sounds) {
                sound->play(false);
                if (!sound->isPlaying()) std::exit(3);
                if (!waitUntil(sound, false, 3000)) std::exit(4);
            }
            // While four play, a fifth has no source to take: it stays silent, the others play on.
            for (int i = 0; i < 4; ++i) sounds[i]->play(false);
            sounds[4]->play(false);
            if (sounds[4]->isPlaying() || !sounds[0]->isPlaying()) std::exit(5);
            for (int i = 0; i < 4; ++i) waitUntil(sounds[i], false, 3000);
            sounds[4]->play(true);  // waits for its end
            sounds[5]->setFarPosition(0);
            sounds[5]->play(false);
            if (!sounds[5]->isPlaying()) std::exit(6);
            delete manager;
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

// A source changes hands with none of its last owner's settings: each sound plays with its own
// looping and volume on whichever source it has, set while it had one or not.
TEST(SoundSourcesDeathTest, BorrowedSourcesKeepEachSoundsSettings) {
    EXPECT_EXIT(
        {
            TempFolder folder;
            SoundManager* manager = managerWithSources(folder, 2);
            Sound_OpenAL* sounds[3];
            std::string name = "tone.wav";
            for (int i = 0; i < 3; ++i, name = "./" + name)
                sounds[i] = dynamic_cast<Sound_OpenAL*>(manager->getSound(name));
            if (sounds[2]->source != 0) std::exit(2);  // the limit holds
            const auto settings = [](const Sound_OpenAL* sound, ALint& looping, ALfloat& gain) {
                alGetSourcei(sound->source, AL_LOOPING, &looping);
                alGetSourcef(sound->source, AL_GAIN, &gain);
            };
            ALint looping = 0;
            ALfloat gain = 0.f;
            sounds[0]->setLooping(true);
            sounds[0]->setVolume(0.25f);
            // Takes the idle source of the first sound: no loop, full volume, and it ends.
            sounds[2]->play(false);
            settings(sounds[2], looping, gain);
            if (sounds[0]->source != 0 || looping != AL_FALSE || gain != 1.f) std::exit(3);
            if (!waitUntil(sounds[2], false, 3000)) std::exit(4);
            // The first sound, sourceless now, takes the second's idle source with its own
            // settings, not the second's.
            sounds[1]->setVolume(0.5f);
            sounds[0]->play(false);
            settings(sounds[0], looping, gain);
            if (sounds[1]->source != 0 || looping != AL_TRUE || gain != 0.25f) std::exit(5);
            sounds[0]->stop();
            sounds[0]->setLooping(false);
            // The second, set before and after it lost its source, plays with both settings.
            sounds[1]->setLooping(true);
            sounds[1]->play(false);
            if (sounds[1]->source == 0) std::exit(6);
            settings(sounds[1], looping, gain);
            if (looping != AL_TRUE || gain != 0.5f) std::exit(7);
            sounds[1]->stop();
            delete manager;
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

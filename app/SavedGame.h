#pragma once
// The script's global variables in a saved game, after the 24-byte player record: a count,
// then for each variable in name order its name length, its name bytes and its value, all
// little-endian 32-bit.
#include <cstdio>
#include <string>

class Player;

void saveGameFile(FILE* file);

// Replaces globalVars with the file's variables. A short or damaged file keeps what could be
// read: a missing count or length reads as 0, a missing value as -1.
void loadGameFile(FILE* file);

// The whole saved game, the player record first, written all or nothing (platform::
// writeFileAtomically): a save that fails (a read-only folder, a full disk) leaves the previous
// file and every other file as they were. False when it failed, with the system's reason in `why`;
// true with `why` not empty when the save is made but a crash may still undo it.
bool writeSavedGame(const std::string& name, Player& player, std::string& why);

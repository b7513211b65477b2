#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "imaging/GameDrawing.h"

namespace spriteloom::imaging {

// The game draws a player's things (flags, heroes on the map, town banners) with the last 32
// entries of the DEF's palette replaced by that player's 32 colours. The colours of all eight
// players stand in the game's PLAYERS.PAL: 256 colours as red, green, blue bytes (768 bytes),
// player 1 in entries 0-31, player 2 in 32-63, and so on.
inline constexpr int PlayerCount = 8;
inline constexpr int PlayerColourCount = 32;
inline constexpr int FirstPlayerEntry = 224;  // of the DEF's palette: 224-255
inline constexpr std::size_t GamePaletteBytes = 768;
inline constexpr const char* PlayersPaletteName = "PLAYERS.PAL";

// A palette file of the game: 256 colours as red, green, blue.
using GamePalette = std::array<std::uint8_t, GamePaletteBytes>;

// The 32 colours of one player, for GameDrawOptions::playerColours.
using PlayerColours = std::array<Argb, PlayerColourCount>;

// Where the players' colours were found: the colours, and the file (and the archive's entry)
// they came from, for the eye.
struct PlayersPalette {
    GamePalette colours{};
    std::string from;
};

// The palette in a palette file's bytes; raises ToolError (detail: `where`) for any size but
// 768 bytes.
GamePalette GamePaletteFromBytes(std::span<const std::uint8_t> bytes, const std::string& where);

// The players' colours from `place`, which is one of
// - a folder (the game's Data folder, or a mod's): a loose PLAYERS.PAL in it (any case), else the
//   first of its .lod archives (by name, any case) that holds PLAYERS.PAL;
// - a .lod archive holding PLAYERS.PAL;
// - any other file: a palette file of 768 bytes.
// Raises ToolError when none of these holds the colours, saying where to point; a damaged
// archive is refused naming the entry (in a folder, a damaged archive is passed over when
// another one holds the colours).
PlayersPalette LoadPlayersPalette(const std::filesystem::path& place);

// Player `player`'s colours (1 to PlayerCount).
PlayerColours ColoursOfPlayer(const GamePalette& players, int player);

// The text that tells the user where the players' colours come from, when none are set.
extern const char* const PlayersPaletteHint;

}  // namespace spriteloom::imaging

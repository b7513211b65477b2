/*
 * Finds the 768 bytes of the players' colours in a folder, an archive or a single file, and cuts
 * one player's 32 colours out of them. LoadPlayersPalette picks the way by the kind of place;
 * whichever it takes, the bytes go through GamePaletteFromBytes, which alone checks their size.
 * The helpers return nothing when the colours are simply not there and throw when something is
 * damaged, and LoadPlayersPalette turns the first case into an error that fits the place.
 */
#include "imaging/PlayerColours.h"

#include <algorithm>
#include <optional>
#include <system_error>
#include <vector>

#include "imaging/LodArchive.h"
#include "model/FileIo.h"
#include "model/ToolError.h"

namespace spriteloom::imaging {

namespace fs = std::filesystem;

const char* const PlayersPaletteHint =
    "The players' colours come from the game's PLAYERS.PAL: point Spriteloom at the game's Data folder, "
    "at a .lod archive that holds it, or at a loose PLAYERS.PAL (any 768-byte palette file)";

namespace {

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameAnyCase(const std::string& a, const std::string& b) {
    // The sizes are compared first because this form of std::equal reads as many characters of b
    // as a has.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return UpperAscii(x) == UpperAscii(y); });
}

GamePalette ReadPaletteFile(const fs::path& file) {
    // One byte more than a palette, so that a larger file is told apart without reading it all.
    return GamePaletteFromBytes(ReadFilePrefix(file, GamePaletteBytes + 1), file.string());
}

std::optional<PlayersPalette> FromArchive(const fs::path& file) {
    LodArchive archive(file);
    const LodEntry* entry = archive.Find(PlayersPaletteName);
    if (!entry) return std::nullopt;
    // Names both the archive and its entry, for the error of a wrong size as well as for the
    // `from` of the result.
    const std::string where = file.string() + " (" + entry->name + ")";
    return PlayersPalette{GamePaletteFromBytes(archive.Read(*entry), where), where};
}

// The files of `folder` that are regular files (or links to them), by name.
std::vector<fs::path> FilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // Has an error code of its own, so that an entry whose kind cannot be read is left out
        // without ending the listing; `ec` is for failures of the listing itself.
        std::error_code kind;
        if (it->is_regular_file(kind)) files.push_back(it->path());
    }
    if (ec) throw IoErrorFromErrno(ec.value(), folder.string());
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        std::string x = a.filename().string(), y = b.filename().string();
        std::transform(x.begin(), x.end(), x.begin(), UpperAscii);
        std::transform(y.begin(), y.end(), y.begin(), UpperAscii);
        return x < y;
    });
    return files;
}

std::optional<PlayersPalette> FromFolder(const fs::path& folder) {
    const std::vector<fs::path> files = FilesIn(folder);
    // The loose file is looked for among all files before any archive is opened, so it wins
    // wherever it sorts. If its size is wrong the error goes straight to the caller and no archive
    // is tried.
    for (const fs::path& file : files) {
        if (SameAnyCase(file.filename().string(), PlayersPaletteName))
            return PlayersPalette{ReadPaletteFile(file), file.string()};
    }
    std::optional<ToolError> damaged;
    bool archives = false;
    for (const fs::path& file : files) {
        if (!IsLodFileName(file)) continue;
        archives = true;
        try {
            if (auto found = FromArchive(file)) return found;
        } catch (const ToolError& error) {
            // Another archive of the folder may still hold the colours.
            if (!damaged) damaged = error;
        }
    }
    // Reached only when no archive gave the colours. The first damage met is reported rather than
    // a plain absence, since that archive may be the one that holds them.
    if (damaged) throw *damaged;
    // One .lod file is enough to keep the search in this folder, even when none of its archives
    // has the entry.
    if (!archives) {
        // The game's own folder rather than its Data folder.
        std::error_code ec;
        // A failure of this second listing just ends the search, and the caller then reports that
        // nothing was found.
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code kind;
            if (it->is_directory(kind) && SameAnyCase(it->path().filename().string(), "Data"))
                return FromFolder(it->path());
        }
    }
    return std::nullopt;
}

}  // namespace

GamePalette GamePaletteFromBytes(std::span<const std::uint8_t> bytes, const std::string& where) {
    // ReadPaletteFile reads at most 769 bytes, so the true size of a larger file is not known here
    // and the message says only "more".
    if (bytes.size() != GamePaletteBytes)
        throw ToolError("The file is not a palette of the game: a palette file has " + std::to_string(GamePaletteBytes) +
                            " bytes (256 colours as red, green, blue); this one has " +
                            (bytes.size() > GamePaletteBytes ? std::string("more") : std::to_string(bytes.size())),
                        where);
    GamePalette palette{};
    std::copy(bytes.begin(), bytes.end(), palette.begin());
    return palette;
}

PlayersPalette LoadPlayersPalette(const fs::path& place) {
    std::error_code ec;
    const fs::file_status status = fs::status(place, ec);
    if (!fs::exists(status)) throw ToolError(IoErrorText(2), place.string());
    std::optional<PlayersPalette> found;
    if (fs::is_directory(status)) {
        found = FromFolder(place);
        if (!found)
            throw ToolError("There is no PLAYERS.PAL in the folder, nor in a .lod archive in it. " +
                                std::string(PlayersPaletteHint),
                            place.string());
    } else if (IsLodFileName(place)) {
        found = FromArchive(place);
        if (!found) throw ToolError("The archive holds no PLAYERS.PAL", place.string());
    } else {
        found = PlayersPalette{ReadPaletteFile(place), place.string()};
    }
    // Each branch above has either filled `found` or thrown.
    return *found;
}

PlayerColours ColoursOfPlayer(const GamePalette& players, int player) {
    PlayerColours colours{};
    // Numbers out of range take the nearest player: 0 gives player 1 and 9 gives player 8. This
    // also keeps the reads below inside the palette, whose last byte, 767, is the blue of player
    // 8's last colour.
    const int p = std::clamp(player, 1, PlayerCount) - 1;
    for (int i = 0; i < PlayerColourCount; ++i) {
        // Three bytes a colour: for player 3 and i = 5 this is (2 * 32 + 5) * 3 = 207.
        const std::size_t at = static_cast<std::size_t>(p * PlayerColourCount + i) * 3;
        colours[static_cast<std::size_t>(i)] = OpaqueRgb(players[at], players[at + 1], players[at + 2]);
    }
    return colours;
}

}  // namespace spriteloom::imaging

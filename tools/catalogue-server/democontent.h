#pragma once

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace catalogueserver {

// A small deterministic generator, so every start serves the same catalogue.
class Draw {
public:
    explicit Draw(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next();
    // Uniform in [low, high].
    int Range(int low, int high);
    bool Chance(int percent) { return Range(1, 100) <= percent; }
    template <typename List>
    const auto& Pick(const List& list) {
        return list[static_cast<std::size_t>(Range(0, static_cast<int>(std::size(list)) - 1))];
    }

private:
    std::uint64_t state_;
};

std::uint64_t Hash(const std::string& text);
// 22 letters and digits, the second service's id form.
std::string SecondId(const std::string& of);

struct DemoTrack {
    std::string id;  // the catalogue's numeric song id
    std::string secondId;
    std::string name;
    std::vector<std::string> artists;
    std::string artistName;  // the artists in one text: "A", "A & B", "A, B & C"
    std::string composerName;
    std::string albumName;
    std::string albumId;
    std::string genre;
    std::string releaseDate;
    std::string isrc;
    int trackNumber = 1;
    int discNumber = 1;
    int albumTracks = 12;
    int durationMs = 0;
    int popularity = 0;
    bool hasPreview = true;
    bool explicitLyrics = false;
    bool digitalMaster = false;
    bool hasLyrics = false;
};

struct DemoPlaylist {
    std::string id;  // "pl." and letters, digits, '_' or '-'
    std::string secondId;
    std::string name;
    std::string slug;
    std::string curatorName;
    std::string curatorId;
    std::string playlistType;
    std::string descriptionStandard;
    std::string descriptionShort;
    std::string lastModifiedDate;
    std::string versionHash;
    bool isChart = false;
    std::vector<DemoTrack> tracks;
};

class DemoCatalogue {
public:
    DemoCatalogue();

    const std::vector<DemoPlaylist>& Playlists() const { return playlists_; }
    const DemoPlaylist* Find(const std::string& id) const;
    const DemoPlaylist* FindBySecondId(const std::string& id) const;
    const DemoTrack* FindTrackBySecondId(const std::string& id) const;
    // Playlists whose folded name holds every word of the folded term, in catalogue order.
    std::vector<const DemoPlaylist*> Search(const std::string& term) const;

    // The home list, the leaving-soon group and the featured rotation.
    const std::vector<std::string>& Curated() const { return curated_; }
    const std::vector<std::string>& LeavingSoon() const { return leavingSoon_; }
    const std::vector<std::string>& Featured() const { return featured_; }

private:
    std::vector<DemoPlaylist> playlists_;
    std::vector<std::string> curated_;
    std::vector<std::string> leavingSoon_;
    std::vector<std::string> featured_;
};

}  // namespace catalogueserver

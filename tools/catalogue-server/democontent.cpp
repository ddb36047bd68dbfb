/*
 * Generates a made-up music catalogue from a small table, drawing every varying detail from seeded
 * pseudo-random numbers so that it stays the same from run to run. The DemoCatalogue constructor
 * turns each table row into a playlist, MakePlaylist fills in its header and MakeTrack adds the
 * songs, with one set of track ids shared by the whole catalogue. Values come off a generator in
 * sequence, so adding, removing or moving a draw changes what later draws from it give. Lookups
 * and search scan the finished playlists and return pointers into them, valid while the catalogue
 * lives.
 */
#include "democontent.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstdio>
#include <set>

namespace catalogueserver {

// A SplitMix64 step: the state advances by a fixed odd constant and the result is a scrambled copy
// of it. Because the step is odd, the state runs through all 2^64 values before repeating, and a
// seed of 0 works like any other. Unsigned overflow is part of the method.
std::uint64_t Draw::Next() {
    state_ += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// Both ends are included: Range(1, 3) takes the remainder by 3, giving 0 to 2, and adds 1. Low
// must not exceed high, since a span of 0 would divide by zero.
int Draw::Range(int low, int high) {
    return low + static_cast<int>(Next() % static_cast<std::uint64_t>(high - low + 1));
}

// 64-bit FNV-1a over the bytes of the text. It seeds the generators, so any change to it redraws
// the whole catalogue.
std::uint64_t Hash(const std::string& text) {
    std::uint64_t hash = 0xCBF29CE484222325ULL;
    for (const char c : text) {
        // Without the cast, bytes of 128 and up, as in accented UTF-8 text, would be sign-extended
        // where char is signed and give another hash.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001B3ULL;
    }
    return hash;
}

// Derives 22 letters and digits from the given id alone, so the same id gets the same result each
// time. The prefix keeps this generator apart from the one MakePlaylist seeds with the bare id.
std::string SecondId(const std::string& of) {
    static const char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    Draw draw(Hash("second:" + of));
    std::string id;
    // The alphabet has 62 characters, so 61 is the last index before the terminating zero.
    for (int i = 0; i < 22; ++i) id += kAlphabet[draw.Range(0, 61)];
    return id;
}

namespace {

// One hand-written playlist. The id also seeds the generators, so changing it redraws the
// playlist's tracks. Rows may stop after the genre, which leaves them no chart and with a preview
// for every track.
struct PlaylistSeed {
    const char* id = nullptr;
    const char* name = nullptr;
    const char* curator = nullptr;
    const char* type = nullptr;
    const char* standard = nullptr;
    const char* shortText = nullptr;
    int tracks = 0;
    const char* genre = nullptr;
    bool chart = false;
    int noPreviewEvery = 0;  // every n-th track has no preview; 0: all have one
};

// Names carry accents and punctuation on purpose: search, folding and layout all meet them.
const PlaylistSeed kPlaylists[] = {
    {"pl.cafe-soleil", "Café Soleil: Morning Brews", "Tunefox Editors", "editorial",
     "Warm, unhurried songs for the first cup of the day, from bossa to bedroom pop.",
     "Songs for the first cup.", 42, "Jazz"},
    {"pl.rock-n-roll-uber-alles", "Rock 'n' Roll Über Alles!", "Tunefox Editors", "editorial",
     "A hundred loud guitars, from garage stompers to stadium anthems.", "Loud guitars only.", 100, "Rock"},
    {"pl.lofi-etudes_vol2", "Lo-Fi Études (Vol. 2)", "Tunefox Editors", "editorial",
     "Dusty beats and soft keys to study, read or drift off to.", "Dusty beats, soft keys.", 18,
     "Electronic"},
    {"pl.senor-groove", "Señor Groove & the Night Shift", "Night Shift Radio", "external",
     "Funk, disco and boogie after midnight. A few of these never got a preview.", "Funk after midnight.", 57,
     "Dance", false, 5},
    {"pl.sunday-brunch", "Sunday Brunch — Jazz Édition", "Tunefox Editors", "editorial",
     "Brushed drums, upright bass and a slow Sunday.", "", 30, "Jazz"},
    {"pl.forro-fado-friends", "Forró, Fado & Friends", "Tunefox Editors", "editorial",
     "Accordions, guitars and saudade from both sides of the Atlantic.", "Accordions and saudade.", 64,
     "Latin"},
    {"pl.naive-synthwave", "Naïve Synthwave", "Glass Giraffe", "user-shared", "", "", 25, "Electronic"},
    {"pl.heavy-rotation_1", "Heavy Rotation #1", "Tunefox Charts", "editorial",
     "The 75 most played songs on Tunefox this week.", "This week's most played.", 75, "Pop", true},
    {"pl.manana-never-comes", "Mañana Never Comes…", "Tunefox Editors", "editorial",
     "Fifteen songs about putting things off until tomorrow.", "Putting things off.", 15, "Alternative"},
    {"pl.90s-throwback", "90s Throwback?!", "Tunefox Editors", "editorial",
     "Baggy jeans, dial-up tones and every chorus you still know by heart.", "Every chorus you know.", 88,
     "Pop"},
    {"pl.zurich-after-dark", "Zürich After Dark", "Tunefox Editors", "editorial",
     "Minimal techno and deep house for the walk home along the lake.", "Deep house, late.", 36,
     "Electronic"},
    {"pl.creme-de-la-creme", "Crème de la Crème", "Tunefox Editors", "editorial",
     "The best-loved singer-songwriters of the catalogue, one song each.", "The best-loved songwriters.", 50,
     "Singer/Songwriter"},
};

// With 40 adjectives and 40 nouns there are 1600 possible titles, against 100 tracks in the
// longest playlist, so MakeTrack soon finds a free one.
const char* const kAdjectives[] = {
    "Velvet",  "Paper",   "Electric", "Golden", "Midnight", "Silver",  "Hollow",  "Crimson",
    "Lazy",    "Neon",    "Quiet",    "Wild",   "Broken",   "Sweet",   "Distant", "Frozen",
    "Burning", "Gentle",  "Restless", "Hidden", "Lucky",    "Faded",   "Secret",  "Crystal",
    "Tender",  "Wicked",  "Lonely",   "Summer", "Winter",   "Coastal", "Rusty",   "Cosmic",
    "Little",  "Endless", "Sleepy",   "Marble", "Amber",    "Indigo",  "Dizzy",   "Honey"};
const char* const kNouns[] = {
    "Horizon",  "Moons",    "Highway", "Heart",     "Garden",  "River",    "Echoes",   "Letters",
    "Shadows",  "Lights",   "Parade",  "Harbour",   "Fever",   "Dreams",   "Window",   "Satellite",
    "Ballroom", "Thunder",  "Orchard", "Mirror",    "Avenue",  "Postcard", "Lantern",  "Waves",
    "Circus",   "Compass",  "Meadow",  "Telephone", "Skyline", "Carousel", "Daydream", "Rain",
    "Engine",   "Feathers", "Tide",    "Glow",      "Station", "Valley",   "Sparrow",  "Radio"};
const char* const kAccentedTitles[] = {"Ça Plane Là-Haut",     "Déjà Vu (Reprise)",  "Don't Wake Me Up!",
                                       "¿Dónde Estás?",        "Über den Dächern",   "Smörgåsbord Blues",
                                       "What's Up, Señorita?", "Piña Colada Sunset", "Sœurs de Lune",
                                       "Fjäril i Natten",      "Mädchen aus Köln",   "Ángel de la Guarda",
                                       "Rock & Roll Kettle",   "Café Crème",         "Hey, Hey — Ho!",
                                       "São Paulo Rain",       "L'Été Indien",       "Ñandú",
                                       "Zoë's Theme",          "100% Cotton"};
const char* const kSuffixes[] = {" (Live)", " (Acoustic)", " - Radio Edit", " [2011 Remaster]", " (Demo)"};
const char* const kArtists[] = {"The Marmalade Foxes", "Lúcia Ventura",         "DJ Quokka",
                                "Oskar & the Owls",    "Nora Lindqvist",        "Los Hermanos Perdidos",
                                "Kite Parade",         "Amélie Fontaine",       "Juniper Vale",
                                "Moth & Lantern",      "Zoë and the Zeppelins", "Bram Okafor",
                                "Saffron Static",      "The Velvet Spoons",     "Ingrid Søndergaard",
                                "Hollow Pines",        "Mika Tanaka-Berg",      "Chloé Marchetti",
                                "Neon Harbour",        "Rafael Quintero",       "Paper Lanterns",
                                "Ola Nowak",           "The Midnight Bakers",   "Tomás Albariño",
                                "Glass Giraffe",       "Yuki & the Yetis",      "Beatriz Calado",
                                "Sunny Oduya",         "Frøydis Lund",          "Colonel Kettle"};
const char* const kComposers[] = {"A. Fontaine",
                                  "R. Quintero",
                                  "M. Tanaka-Berg, B. Okafor",
                                  "L. Ventura",
                                  "N. Lindqvist & O. Nowak",
                                  "T. Albariño",
                                  "S. Oduya",
                                  "I. Søndergaard",
                                  "C. Marchetti",
                                  "F. Lund, J. Vale"};
const char* const kGenres[] = {"Pop",  "Rock",  "Jazz",  "Electronic",  "Alternative",      "R&B/Soul",
                               "Folk", "Dance", "Latin", "Hip-Hop/Rap", "Singer/Songwriter"};
const char* const kCountries[] = {"US", "GB", "FR", "DE", "SE", "BR", "ES", "JP", "NO", "PT"};

// The first digit is 1 to 9, so the number never starts with a zero. That digit is written before
// the length is looked at, so count should be at least 1.
std::string Digits(Draw& draw, int count) {
    std::string text(1, static_cast<char>('1' + draw.Range(0, 8)));
    while (static_cast<int>(text.size()) < count) text += static_cast<char>('0' + draw.Range(0, 9));
    return text;
}

// The format may use up to three ints; printf ignores a spare argument, which is why callers with
// fewer values can pass 0. Text beyond 63 characters would be cut off.
std::string Format(const char* format, int a, int b, int c = 0) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, a, b, c);
    return buffer;
}

// Makes text comparable regardless of accents and case. Compatibility decomposition splits "é"
// into "e" and a combining accent, the accent is dropped as a non-spacing mark, and "Café" ends up
// as "cafe". Letters that don't decompose, such as "ø", stay as they are.
QString Fold(const std::string& text) {
    const QString decomposed = QString::fromStdString(text).normalized(QString::NormalizationForm_KD);
    QString folded;
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing) folded += c;
    }
    return folded.toCaseFolded();
}

// Each run of other characters becomes one hyphen, with none at either end: "Rock 'n' Roll Über
// Alles!" gives "rock-n-roll-uber-alles". Letters still outside ASCII after folding count as
// separators, and a name with nothing usable gives an empty slug.
std::string Slug(const std::string& name) {
    std::string slug;
    for (const QChar c : Fold(name)) {
        if (c.isLetterOrNumber() && c.unicode() < 128) {
            slug += static_cast<char>(c.unicode());
        } else if (!slug.empty() && slug.back() != '-') {
            slug += '-';
        }
    }
    while (!slug.empty() && slug.back() == '-') slug.pop_back();
    return slug;
}

// Gives one to three different artists, the main one first.
std::vector<std::string> Artists(Draw& draw) {
    std::vector<std::string> artists = {draw.Pick(kArtists)};
    for (const int percent : {12, 4}) {
        // The name is drawn before the chance is tried, so it is used up even when no artist is
        // added.
        const std::string other = draw.Pick(kArtists);
        if (draw.Chance(percent) && std::find(artists.begin(), artists.end(), other) == artists.end()) {
            artists.push_back(other);
        }
    }
    return artists;
}

// Needs at least one artist, which Artists provides. Three names are joined as "A, B & C", two as
// "A & B".
std::string JoinArtists(const std::vector<std::string>& artists) {
    std::string joined = artists.front();
    for (std::size_t i = 1; i < artists.size(); ++i) {
        joined += (i + 1 == artists.size() ? " & " : ", ") + artists[i];
    }
    return joined;
}

// Each track has its own generator, seeded from the playlist id and its index, so lengthening a
// playlist doesn't disturb the draws of its earlier tracks. The names set covers one playlist, the
// ids set the whole catalogue.
DemoTrack MakeTrack(const PlaylistSeed& seed, int index, std::set<std::string>& names,
                    std::set<std::string>& ids) {
    Draw draw(Hash(std::string(seed.id) + "#" + std::to_string(index)));
    DemoTrack track;
    // insert reports false for an id already taken, and another is drawn until one is new.
    do {
        track.id = Digits(draw, 10);
    } while (!ids.insert(track.id).second);
    track.secondId = SecondId(track.id);

    std::string name;
    // The empty name forces the first round; after that a new title is drawn only while the last
    // one is taken, up to 20 rounds in all.
    for (int attempt = 0; attempt < 20 && (name.empty() || names.count(name)); ++attempt) {
        // Tracks 3, 9, 15 and so on try an accented title first. The playlist id sets the starting
        // point in the list and index / 6 moves on by one each time, so 100 tracks use 17 of the
        // 20 titles without a repeat. If the title is taken, the next round builds an ordinary
        // one.
        if (index % 6 == 3 && attempt == 0) {
            name = kAccentedTitles[static_cast<std::size_t>(Hash(seed.id) +
                                                            static_cast<std::uint64_t>(index / 6)) %
                                   std::size(kAccentedTitles)];
        } else {
            name = std::string(draw.Pick(kAdjectives)) + " " + draw.Pick(kNouns);
        }
    }
    // Fallback for when all 20 rounds hit taken names.
    if (names.count(name)) name += " (Reprise)";
    // The bare title is recorded before any suffix is added, so a playlist can't hold both "Velvet
    // Moons" and "Velvet Moons (Live)".
    names.insert(name);
    if (draw.Chance(10)) name += draw.Pick(kSuffixes);
    track.artists = Artists(draw);
    track.artistName = JoinArtists(track.artists);
    // The featured name goes into the title only, not into track.artists.
    if (draw.Chance(6)) name += std::string(" (feat. ") + draw.Pick(kArtists) + ")";
    track.name = name;

    track.composerName = draw.Pick(kComposers);
    track.albumName = std::string(draw.Pick(kNouns)) + " & " + draw.Pick(kNouns);
    track.albumId = Digits(draw, 10);
    // Tracks that miss the playlist's own genre draw from the full list, which contains it too.
    track.genre = draw.Chance(75) ? seed.genre : draw.Pick(kGenres);
    const int year = draw.Range(1962, 2025);
    // Days stop at 28 so that the date exists in every month.
    track.releaseDate = Format("%04d-%02d-%02d", year, draw.Range(1, 12), draw.Range(1, 28));
    const char* const country = draw.Pick(kCountries);
    std::string registrant;
    for (int i = 0; i < 3; ++i) {
        registrant += static_cast<char>(draw.Chance(70) ? 'A' + draw.Range(0, 25) : '0' + draw.Range(0, 9));
    }
    // Has the twelve characters of an ISRC: two for the country, three for the registrant, two for
    // the year and five for the number. A 2007 track might get "GB" + "A7K" + "07" + "00042".
    track.isrc = country + registrant + Format("%02d%05d", year % 100, draw.Range(0, 99999));
    track.trackNumber = draw.Range(1, 14);
    // Keeps the album at least as long as the track's position: track 14 with a drawn length of 9
    // gives 14.
    track.albumTracks = std::max(track.trackNumber, draw.Range(8, 16));
    track.discNumber = draw.Chance(8) ? 2 : 1;
    // From 1:35 to 6:50 minutes.
    track.durationMs = draw.Range(95000, 410000);
    track.popularity = draw.Range(5, 95);
    // With 5, the tracks at index 4, 9, 14 and so on have no preview. Zero is tested first because
    // it can't be used as a divisor.
    track.hasPreview = seed.noPreviewEvery == 0 || index % seed.noPreviewEvery != seed.noPreviewEvery - 1;
    track.explicitLyrics = draw.Chance(12);
    track.digitalMaster = draw.Chance(40);
    track.hasLyrics = draw.Chance(70);
    return track;
}

DemoPlaylist MakePlaylist(const PlaylistSeed& seed, std::set<std::string>& ids) {
    Draw draw(Hash(seed.id));
    DemoPlaylist playlist;
    playlist.id = seed.id;
    playlist.secondId = SecondId(playlist.id);
    playlist.name = seed.name;
    playlist.slug = Slug(playlist.name);
    playlist.curatorName = seed.curator;
    playlist.curatorId = Digits(draw, 10);
    playlist.playlistType = seed.type;
    playlist.descriptionStandard = seed.standard;
    playlist.descriptionShort = seed.shortText;
    // Two calls are joined because Format takes three numbers at most; the result looks like
    // "2025-03-09T14:00:00Z".
    playlist.lastModifiedDate = Format("2025-%02d-%02dT", draw.Range(1, 12), draw.Range(1, 28)) +
                                Format("%02d:00:00Z", draw.Range(0, 23), 0);
    // Four groups of eight hex digits make 32 characters. The mask keeps 31 bits, so each value
    // fits a non-negative int.
    for (int i = 0; i < 4; ++i)
        playlist.versionHash += Format("%08x", static_cast<int>(draw.Next() & 0x7fffffff), 0);
    playlist.isChart = seed.chart;
    // Starts empty for each playlist, so a title may recur in another one.
    std::set<std::string> names;
    for (int i = 0; i < seed.tracks; ++i) playlist.tracks.push_back(MakeTrack(seed, i, names, ids));
    return playlist;
}

}  // namespace

DemoCatalogue::DemoCatalogue() {
    std::set<std::string> ids;
    for (const PlaylistSeed& seed : kPlaylists) playlists_.push_back(MakePlaylist(seed, ids));
    // The groups go by position in kPlaylists: the first eight are curated, the next two are
    // leaving soon, and the last two are featured along with number 5, which is curated as well.
    // Reordering the rows changes the groups, and the table needs at least twelve.
    for (std::size_t i = 0; i < 8; ++i) curated_.push_back(playlists_[i].id);
    leavingSoon_ = {playlists_[8].id, playlists_[9].id};
    featured_ = {playlists_[10].id, playlists_[11].id, playlists_[5].id};
}

// Matches the whole id, case included, and returns null when there is none.
const DemoPlaylist* DemoCatalogue::Find(const std::string& id) const {
    for (const DemoPlaylist& playlist : playlists_) {
        if (playlist.id == id) return &playlist;
    }
    return nullptr;
}

const DemoPlaylist* DemoCatalogue::FindBySecondId(const std::string& id) const {
    for (const DemoPlaylist& playlist : playlists_) {
        if (playlist.secondId == id) return &playlist;
    }
    return nullptr;
}

// Looks through the tracks of every playlist in turn, and returns null if none has the id.
const DemoTrack* DemoCatalogue::FindTrackBySecondId(const std::string& id) const {
    for (const DemoPlaylist& playlist : playlists_) {
        for (const DemoTrack& track : playlist.tracks) {
            if (track.secondId == id) return &track;
        }
    }
    return nullptr;
}

// Finds playlists whose folded name contains every word of the term, in any order and also inside
// longer words: "brew cafe" finds "Café Soleil: Morning Brews". Results keep the catalogue's
// order.
std::vector<const DemoPlaylist*> DemoCatalogue::Search(const std::string& term) const {
    const QStringList words = Fold(term).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    std::vector<const DemoPlaylist*> found;
    // With no words the test below would hold for every playlist, so a blank term has to return
    // here to match nothing.
    if (words.isEmpty()) return found;
    for (const DemoPlaylist& playlist : playlists_) {
        const QString name = Fold(playlist.name);
        bool all = true;
        for (const QString& word : words) all = all && name.contains(word);
        if (all) found.push_back(&playlist);
    }
    return found;
}

}  // namespace catalogueserver

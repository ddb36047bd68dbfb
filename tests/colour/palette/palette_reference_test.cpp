/*
 * Compares the colour quantizer and the palette with stored results for eight seeded images. Each
 * case names an image by kind, seed and size; that image and the case's colour limit go first to
 * ColorCutQuantizer and then to Palette::Generate. The quantized swatches are compared in order
 * and the six targets by position, through one helper that also takes an absent swatch on both
 * sides as a match. A mismatch in the swatches points at the quantizer, one in the targets alone
 * at how they are chosen.
 */
#include "colour/palette/colorcutquantizer.h"
#include "colour/palette/palette.h"
#include "testimages.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using Huemark::Palette::ColorCutQuantizer;
using Huemark::Palette::Palette;

namespace {

struct Expected {
    // Holds alpha too: the stored values have 0xFF in the top byte.
    std::uint32_t rgb;
    int population;
};

struct ReferenceCase {
    const char* kind;
    std::uint32_t seed;
    int width;
    int height;
    // An upper limit: the first case allows 16 colours and expects 15, clusters with seed 3
    // expects 4 of 16.
    int maxColors;
    // Order counts, since the test compares by index.
    std::vector<Expected> swatches;
    // Vibrant, light vibrant, dark vibrant, muted, light muted, dark muted.
    std::vector<std::optional<Expected>> targets;
};

// Produced by tools/reference/palette_reference.py, a slow line-by-line re-implementation that keeps
// the population in a map and rewrites the channels around every sort.
const std::vector<ReferenceCase>& Cases() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. A target doesn't have to be one of the swatches: for clusters with seed 3 the dark
    // vibrant is 0xFF085B7C with population 0, close in hue to the vibrant 0xFF4CC3F3 (about 197
    // degrees) but darker. In the last case the single colour fills only the muted target.
    static const std::vector<ReferenceCase> CASES = {
        {"noise",
         1,
         40,
         30,
         16,
         {{0xFF47A1B7, 60},
          {0xFFC260BE, 63},
          {0xFF43E1CD, 72},
          {0xFF3FC560, 66},
          {0xFFBF4061, 62},
          {0xFFDDBBC4, 68},
          {0xFFC5A11E, 38},
          {0xFFBDE122, 38},
          {0xFF9EC95F, 42},
          {0xFF5CC71F, 44},
          {0xFF9BA2C4, 45},
          {0xFFC31DA0, 37},
          {0xFFE23922, 34},
          {0xFFC022E2, 46},
          {0xFFDFCA6A, 24}},
         {Expected{0xFFC022E2, 46}, Expected{0xFF43E1CD, 72}, Expected{0xFFC31DA0, 37},
          Expected{0xFF9BA2C4, 45}, Expected{0xFFDDBBC4, 68}, std::nullopt}},
        {"noise",
         7,
         99,
         99,
         16,
         {{0xFFCFE021, 83},
          {0xFF1D6DA3, 72},
          {0xFF90E060, 79},
          {0xFF204F9C, 78},
          {0xFF60A131, 65},
          {0xFF4BA05D, 65},
          {0xFFAEA65E, 47},
          {0xFF639010, 30},
          {0xFF0F8E20, 40},
          {0xFF21AF12, 45},
          {0xFFEDF01E, 34},
          {0xFFEFCE22, 44},
          {0xFF2D8E1F, 38},
          {0xFF0FEE62, 34},
          {0xFF1BAB2F, 28},
          {0xFF5AAE0E, 36}},
         {Expected{0xFF0FEE62, 34}, Expected{0xFF90E060, 79}, Expected{0xFF0F8E20, 40},
          Expected{0xFFAEA65E, 47}, std::nullopt, std::nullopt}},
        {"clusters",
         3,
         64,
         64,
         16,
         {{0xFF4FA6F3, 113}, {0xFF4CC3F3, 1249}, {0xFF848ACB, 692}, {0xFF2F0000, 2}},
         {Expected{0xFF4CC3F3, 1249}, Expected{0xFF4FA6F3, 113}, Expected{0xFF085B7C, 0}, std::nullopt,
          std::nullopt, std::nullopt}},
        {"clusters",
         11,
         80,
         50,
         8,
         {{0xFF47D80F, 615},
          {0xFF3351FA, 364},
          {0xFF3A36EC, 383},
          {0xFFB8C6D9, 969},
          {0xFF6B0C6C, 627},
          {0xFFF044D3, 652},
          {0xFFA6A477, 200},
          {0xFF42C400, 1}},
         {Expected{0xFF47D80F, 615}, Expected{0xFF3351FA, 364}, Expected{0xFF6B0C6C, 627},
          Expected{0xFFA6A477, 200}, Expected{0xFFB8C6D9, 969}, std::nullopt}},
        {"artwork",
         5,
         90,
         70,
         16,
         {{0xFF5E3265, 345},
          {0xFF9E658D, 440},
          {0xFF5D9E8A, 434},
          {0xFF1E665F, 440},
          {0xFF5F6577, 440},
          {0xFF5FD29B, 345},
          {0xFF9FD2B3, 358},
          {0xFF9E317A, 327},
          {0xFF1ED284, 348},
          {0xFFD897AD, 219},
          {0xFFE8A2C2, 211},
          {0xFF18996A, 245},
          {0xFF979796, 223},
          {0xFFA7A3AB, 204},
          {0xFF28A37F, 186}},
         {Expected{0xFF1ED284, 348}, Expected{0xFFE8A2C2, 211}, Expected{0xFF1E665F, 440},
          Expected{0xFF5D9E8A, 434}, Expected{0xFF9FD2B3, 358}, Expected{0xFF5E3265, 345}}},
        {"artwork",
         13,
         99,
         60,
         24,
         {{0xFFE03098, 303}, {0xFF1E314E, 324}, {0xFFD796AE, 196}, {0xFF965D83, 162}, {0xFFA46797, 250},
          {0xFFE7A1C3, 205}, {0xFF59616C, 202}, {0xFF972C78, 181}, {0xFF166053, 219}, {0xFF27A379, 202},
          {0xFF55315E, 185}, {0xFF676A82, 196}, {0xFF66D69F, 177}, {0xFF57997D, 202}, {0xFF276B68, 200},
          {0xFFA9348C, 136}, {0xFF66A292, 206}, {0xFF683473, 151}, {0xFF29D689, 124}, {0xFFEF63AF, 226},
          {0xFF16CF75, 186}, {0xFFD063A1, 214}, {0xFFCED4C3, 133}, {0xFFF1CFD0, 150}},
         {Expected{0xFFE03098, 303}, Expected{0xFFEF63AF, 226}, Expected{0xFF166053, 219},
          Expected{0xFFA46797, 250}, Expected{0xFFCED4C3, 133}, Expected{0xFF55315E, 185}}},
        {"clusters",
         17,
         30,
         30,
         3,
         {{0xFF2E822B, 330}, {0xFFB66CAE, 277}, {0xFF9E3836, 252}},
         {Expected{0xFF9E3836, 252}, std::nullopt, Expected{0xFF2E822B, 330}, Expected{0xFFB66CAE, 277},
          std::nullopt, std::nullopt}},
        {"noise",
         19,
         12,
         10,
         1,
         {{0xFF7A7C83, 114}},
         {std::nullopt, std::nullopt, std::nullopt, Expected{0xFF7A7C83, 114}, std::nullopt, std::nullopt}},
    };
    return CASES;
}

// Returns a result with a message instead of a bool, so that a failed EXPECT_TRUE tells what
// differed. A plain swatch or Expected converts to an optional that holds it, which lets the
// quantizer's list share this helper with the targets.
testing::AssertionResult Matches(const std::optional<Palette::Swatch>& actual,
                                 const std::optional<Expected>& expected) {
    // Both absent is a match. Past the next check both are present and may be dereferenced.
    if (!actual && !expected) return testing::AssertionSuccess();
    if (!actual || !expected) {
        return testing::AssertionFailure() << (actual ? "unexpected swatch" : "missing swatch");
    }
    // The right colour with a different population fails as well.
    if (static_cast<std::uint32_t>(actual->Rgb()) != expected->rgb ||
        actual->Population() != expected->population) {
        return testing::AssertionFailure()
               << std::hex << static_cast<std::uint32_t>(actual->Rgb()) << std::dec << "/"
               << actual->Population() << " instead of " << std::hex << expected->rgb << std::dec << "/"
               << expected->population;
    }
    return testing::AssertionSuccess();
}

}  // namespace

TEST(PaletteReference, SeededImages_GiveTheReferenceSwatchesAndTargets) {
    for (const ReferenceCase& c : Cases()) {
        SCOPED_TRACE(testing::Message() << c.kind << " seed " << c.seed << " " << c.width << "x" << c.height);
        const QImage image = testimages::SeededImage(c.kind, c.seed, c.width, c.height);

        const auto quantized = ColorCutQuantizer::FromTexture2D(image, c.maxColors).QuantizedColors();
        // The loop reads both lists with one index, so unequal sizes must stop it. ASSERT_EQ
        // leaves the whole test, and the cases after this one don't run then.
        ASSERT_EQ(quantized.size(), c.swatches.size());
        for (std::size_t i = 0; i < quantized.size(); ++i) {
            EXPECT_TRUE(Matches(quantized[i], c.swatches[i])) << "swatch " << i;
        }

        const Palette palette = Palette::Generate(image, c.maxColors);
        // The order must be that of ReferenceCase::targets. The accessors' results are held by
        // address, so palette has to stay alive until the loop ends.
        const std::optional<Palette::Swatch>* targets[] = {
            &palette.VibrantSwatch(), &palette.LightVibrantSwatch(), &palette.DarkVibrantSwatch(),
            &palette.MutedSwatch(),   &palette.LightMutedSwatch(),   &palette.DarkMutedSwatch()};
        // The index runs from 0 to 5, so each case must list six entries, with std::nullopt for an
        // absent target.
        for (std::size_t i = 0; i < 6; ++i) EXPECT_TRUE(Matches(*targets[i], c.targets[i])) << "target " << i;
    }
}

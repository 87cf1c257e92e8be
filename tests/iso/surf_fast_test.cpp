// The program's lights read the mesh in place; every colour must still be what apply gives on
// copies, bit for bit.
#include "iso/surf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "iso/iso_grid.h"
#include "tests/iso/scene.h"
#include "tests/support/literal.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

::testing::AssertionResult sameBits(const char* what, const std::vector<float>& a,
                                    const std::vector<float>& b) {
    if (a.size() != b.size()) {
        return ::testing::AssertionFailure() << what << ": " << a.size() << " floats, literal "
                                             << b.size();
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0) {
            return ::testing::AssertionFailure()
                   << what << " differ at float " << i << ": " << a[i] << ", literal " << b[i];
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(SurfFastPath, LightsInPlaceGiveWhatApplyGivesOnCopies) {
    // The scene, and a mesh with NaN and infinite points, lit like key presses: a reset, then
    // the three lights, twice over. CopiedLight makes the mesh hand copies to apply.
    dvIsoGrid iso(30, kSceneLevel);
    iso.getGrid() = sceneGrid();
    iso.getGrid().setValue(17, 27, 29, kInf);
    iso.getGrid().setValue(12, 2, 0, kNaN);
    for (int field = 0; field < 2; ++field) {
        if (field == 1) iso.getGrid() = sceneGrid();
        iso.extract();
        dvSurf inPlace, copied;
        inPlace.build(iso.getCells(), 30);
        copied.build(iso.getCells(), 30);
        const std::vector<float> positions = inPlace.getPositions();
        const std::vector<float> normals = inPlace.getNormals();
        SceneLights lights;
        set3(lights.pos.color(), 0.2f, 0.1f, 0.3f);  // all three add light
        set3(lights.dir.color(), 0.1f, 0.1f, 0.1f);
        const dvSun* suns[] = {&lights.pos, &lights.dir, &lights.good};
        for (int press = 0; press < 2; ++press) {
            inPlace.resetColors();
            copied.resetColors();
            for (const dvSun* sun : suns) {
                EXPECT_TRUE(inPlace.applyLight(*sun, kSceneFactor));
                EXPECT_TRUE(copied.applyLight(CopiedLight(*sun), kSceneFactor));
            }
            EXPECT_TRUE(sameBits("colours", inPlace.getColors(), copied.getColors()))
                << "field " << field << ", press " << press;
        }
        EXPECT_TRUE(sameBits("positions", inPlace.getPositions(), positions));
        EXPECT_TRUE(sameBits("normals", inPlace.getNormals(), normals));
    }
}

namespace {

// A kind of its own built on dvGoodSun: its apply must be what the mesh calls.
class PaintingSun : public dvGoodSun {
public:
    int apply(std::vector<float>& colors, std::vector<float>, std::vector<float>,
              float) const override {
        colors.assign(colors.size(), 0.25f);
        return 1;
    }
};

}  // namespace

TEST(SurfFastPath, LightsDerivedFromTheKindsKeepTheirOwnApply) {
    dvIsoGrid iso(30, kSceneLevel);
    iso.getGrid() = sceneGrid();
    iso.extract();
    dvSurf surf;
    surf.build(iso.getCells(), 30);
    EXPECT_TRUE(surf.applyLight(PaintingSun(), kSceneFactor));
    EXPECT_EQ(surf.getColors(), std::vector<float>(surf.getColors().size(), 0.25f));
}

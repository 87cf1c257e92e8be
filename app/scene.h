// The scene driver: the key handler that builds the isosurface scene on the first key press,
// turns the view and the lights for the six rotation keys, relights and redraws.
#pragma once

#include "geometry/vector.h"
#include "iso/surface.h"
#include "platform/platform.h"

#include <cstdint>

// Set until the first key press has built the scene.
extern bool firstKey;

// The scene, all set on the first key press.
namespace scene {
constexpr int gridCells = 30;
constexpr float clearColor[4] = {0.3f, 0.4f, 0.9f, 1.0f};
// left, right, bottom, top, near, far; multiplied onto the first view's projection.
constexpr double ortho[6] = {-1.2, 1.2, -1.2, 1.2, -5.0, 5.0};
constexpr float level = 40.0f;
constexpr float posSunColor[3] = {0.0f, 0.0f, 0.0f};
constexpr float dirSunColor[3] = {0.0f, 0.0f, 0.0f};
constexpr float goodSunColor[3] = {0.5f, 0.5f, 0.5f};
constexpr float posSunPosition[3] = {0.1f, 3.0f, 0.0f};
constexpr float dirSunDirection[3] = {1.0f, 2.0f, 4.0f};
constexpr float goodSunDirection[3] = {0.0f, -1.0f, -2.0f};
constexpr float goodSunPosition[3] = {1.0f, 0.3f, 0.4f};
constexpr float lightFactor = 0.2f;
constexpr float step = 0.017453292f;  // one degree in radians
}  // namespace scene

// One rotation key: the glRotatef of one degree about (x, y, z) and the rotation that turns
// the light vectors the same way, by sign * scene::step.
struct dvKeyTurn {
    std::uint32_t code;
    float x, y, z;
    int (*rotate)(dvVec4& v, float angle);
    float sign;
};

constexpr dvKeyTurn keyTable[] = {
    {platform::key::end, 0.0f, -1.0f, 0.0f, isoview::rotateY, -1.0f},
    {platform::key::home, 0.0f, 1.0f, 0.0f, isoview::rotateY, 1.0f},
    {platform::key::left, 0.0f, 0.0f, 1.0f, isoview::rotateZ, 1.0f},
    {platform::key::up, 1.0f, 0.0f, 0.0f, isoview::rotateX, 1.0f},
    {platform::key::right, 0.0f, 0.0f, -1.0f, isoview::rotateZ, -1.0f},
    {platform::key::down, -1.0f, 0.0f, 0.0f, isoview::rotateX, -1.0f},
};

// Handler for the key-down message; wparam is the virtual-key code. Returns 1.
int onKey(std::uint32_t wparam, std::int32_t lparam);
// Clears, draws the surface and swaps mainWindow's buffers. Returns 1.
int render(const dvSurface& surface);

// Light sources that add their light to per-triangle colours in software. The arrays follow
// the mesh layout: nine position floats (three vertices), three normal and three colour floats
// per triangle.
#pragma once

#include <cstddef>
#include <vector>

#include "vector.h"

class dvSun {
public:
    dvSun() : color_(0.0f) {}

    // Adds this light to colors, one triangle per three normals, and limits channels above 1
    // to 1. positions and normals arrive as copies; only the first vertex of each triangle is
    // read. Returns 1.
    virtual int apply(std::vector<float>& colors, std::vector<float> positions,
                      std::vector<float> normals, float factor) const = 0;
    virtual ~dvSun() = default;

    dvVec4& color() { return color_; }
    const dvVec4& color() const { return color_; }

protected:
    // colors[o + k] += color[k] * intensity for k = 0, 1, 2, then channels above 1 become 1.
    void shine(std::vector<float>& colors, std::size_t o, float intensity) const;

private:
    dvVec4 color_;
};

// Lit by the angle to the light and dimmed by the squared distance.
class dvPosSun : public dvSun {
public:
    dvPosSun() : position_(0.0f) {}

    int apply(std::vector<float>& colors, std::vector<float> positions, std::vector<float> normals,
              float factor) const override;
    // What apply does, reading positions and normals where they are; apply calls it.
    int addTo(std::vector<float>& colors, const std::vector<float>& positions,
              const std::vector<float>& normals, float factor) const;

    dvVec4& position() { return position_; }
    const dvVec4& position() const { return position_; }

private:
    dvVec4 position_;
};

// Lit by the angle to a fixed direction, with no fall-off.
class dvDirSun : public dvSun {
public:
    dvDirSun() : direction_(0.0f) {}

    int apply(std::vector<float>& colors, std::vector<float> positions, std::vector<float> normals,
              float factor) const override;
    // What apply does, reading positions and normals where they are; apply calls it.
    int addTo(std::vector<float>& colors, const std::vector<float>& positions,
              const std::vector<float>& normals, float factor) const;

    dvVec4& direction() { return direction_; }
    const dvVec4& direction() const { return direction_; }

private:
    dvVec4 direction_;
};

// Lit by the angle to its direction and dimmed by the squared distance to its position.
class dvGoodSun : public dvSun {
public:
    dvGoodSun() : position_(0.0f), direction_(0.0f) {}

    int apply(std::vector<float>& colors, std::vector<float> positions, std::vector<float> normals,
              float factor) const override;
    // What apply does, reading positions and normals where they are; apply calls it.
    int addTo(std::vector<float>& colors, const std::vector<float>& positions,
              const std::vector<float>& normals, float factor) const;

    dvVec4& position() { return position_; }
    const dvVec4& position() const { return position_; }
    dvVec4& direction() { return direction_; }
    const dvVec4& direction() const { return direction_; }

private:
    dvVec4 position_;
    dvVec4 direction_;
};

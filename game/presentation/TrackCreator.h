#pragma once
// A level-building tool: lays the direct children of a root end to end.
// Piece i (from 0) goes to the local position d_i on each chosen axis and 0
// on the others, d_i = size_0 + ... + size_(i-1) + i * offset, size being the
// partSize of the first TrackPartSize on the piece or below it; piece 0 goes
// to the origin. Pieces of 10, 20 and 5 with offset 1 along z land at z = 0,
// 11 and 32. A piece without a TrackPartSize is an error naming it; the
// pieces before it keep their new places.
#include <glm/glm.hpp>

#include "engine/core/Transform.h"

class TrackCreator {
 public:
  // The last position CreateTrack gave a piece.
  static inline glm::vec3 trackDirection{0.0f};

  static void CreateTrack(engine::Transform& t, bool dirX, bool dirY, bool dirZ, float offset);
};

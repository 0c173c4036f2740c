#pragma once
// Where the enabled mesh renderers are, so that a frame's draw walk visits
// what the camera may see and not the whole level. Pieces that stand still
// sit in a grid over the ground (square cells on x and z), each cell with a
// box round everything in it and their blob shadows; a walk takes the cells
// a view test lets through, and the pieces that moved lately. A transform
// feed says which pieces moved (their own pose or a parent's): such a piece
// leaves the grid and is walked every frame until it has stood still for a
// second again. A piece wider than a cell (the ground, a long road) is
// walked every frame. While a piece stands in the grid its matrix and
// bounds as last worked out are trusted, so a still level costs the walk
// nothing outside the view.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/TransformFeed.h"

namespace engine {

class MeshRenderer;

class SceneIndex {
 public:
  static constexpr float kCell = 32.0f;      // world units on x and z
  static constexpr int kSettleFrames = 60;   // walks without a move before a piece joins the grid

  // The one index of every enabled mesh renderer (as MeshRenderer::All).
  static SceneIndex& Get();

  void Add(MeshRenderer& r);
  void Remove(MeshRenderer& r);
  // Out of the grid until it stands still again (a change no feed reports,
  // such as its mesh).
  void Moved(MeshRenderer& r);
  // Takes the moves since it was last called, and settles the pieces that
  // stood still long enough into the grid.
  void Update();

  // Calls visit(renderer, settled) for each piece that moved lately and each
  // piece in a cell whose box (lo, hi) `mayShow` lets through. `near` and
  // `reach` bound the cells looked at (x and z within reach of near).
  template <class MayShow, class Visit>
  void ForEach(glm::vec3 near, float reach, MayShow&& mayShow, Visit&& visit) const {
    ForEachCell(near, reach, mayShow, [&](MeshRenderer& r) { visit(r, false); }, [&](const CellView& c) {
      for (MeshRenderer* r : c.members) visit(*r, true);
    });
  }

  // What a walk is shown of a cell: its members and a version that changes
  // whenever one joins or leaves, so that a reader may keep what it made of
  // them until then.
  struct CellView {
    std::uint64_t key;
    std::uint64_t version;
    const std::vector<MeshRenderer*>& members;
  };
  // As ForEach, a cell at a time: moving(renderer) for each piece that moved
  // lately, cell(view) for each cell in view.
  template <class MayShow, class Moving, class InCell>
  void ForEachCell(glm::vec3 near, float reach, MayShow&& mayShow, Moving&& moving, InCell&& cell) const {
    for (MeshRenderer* r : moving_) moving(*r);
    auto walk = [&](std::uint64_t key, const Cell& c) {
      if (c.members.empty() || !mayShow(c.lo, c.hi)) return;
      cell(CellView{key, c.version, c.members});
    };
    const glm::ivec2 from = CellOf(near - glm::vec3(reach)), to = CellOf(near + glm::vec3(reach));
    const double span = (static_cast<double>(to.x) - from.x + 1) * (static_cast<double>(to.y) - from.y + 1);
    if (span >= static_cast<double>(cells_.size())) {
      for (const auto& [key, c] : cells_) walk(key, c);
      return;
    }
    for (int x = from.x; x <= to.x; ++x)
      for (int z = from.y; z <= to.y; ++z) {
        const std::uint64_t key = Key({x, z});
        if (auto it = cells_.find(key); it != cells_.end()) walk(key, it->second);
      }
  }

  int CellsInUse() const;
  int Moving() const { return static_cast<int>(moving_.size()); }

 private:
  struct Cell {
    std::vector<MeshRenderer*> members;
    glm::vec3 lo{1e30f}, hi{-1e30f};
    std::uint64_t version = 0;
  };
  static glm::ivec2 CellOf(glm::vec3 p);
  static std::uint64_t Key(glm::ivec2 cell) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(cell.x)) << 32) | static_cast<std::uint32_t>(cell.y);
  }
  void TakeOut(MeshRenderer& r);
  bool Settle(MeshRenderer& r);

  std::unordered_map<std::uint64_t, Cell> cells_;
  std::vector<MeshRenderer*> moving_;
  std::vector<MeshRenderer*> scratch_;
  TransformFeed feed_;
};

}  // namespace engine

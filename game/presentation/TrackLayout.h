#pragma once
// Lays the direct children of its object out end to end when the level
// starts (TrackCreator::CreateTrack, each piece as long as its TrackPartSize
// says), so a row of pieces of different lengths can be written down in any
// order without working out where each one begins. A child without a
// TrackPartSize is a content error the check names; the race logs it and
// leaves the pieces from there on where they were.
#include "engine/core/Component.h"
#include "engine/core/Registry.h"

class TrackLayout : public engine::Component {
 public:
  bool dirX = false;
  bool dirY = false;
  bool dirZ = true;
  float offset = 0.0f;  // the gap between two pieces

  void OnStart() override;
  static void Describe(engine::TypeBuilder<TrackLayout>& t);

 private:
  void CheckPieces(const engine::ReportSetting& report) const;
};

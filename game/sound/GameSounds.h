#pragma once
// The game's sounds, all made in code (there are no recorded ones): each
// name below is registered with the engine's sound bank as a recipe, which
// runs only when a sound device is open.
//
//   engine    looping hum, 56 Hz at pitch 1; RaceSounds bends it with speed
//   boost     rising whoosh                       coin    two-note ping
//   crash     heavy thud with a crunch (obstacle) bump    lighter knock (racer on racer)
//   wallBreak thump and falling bricks            click   the interface's tick
//   win       rising major arpeggio               lose    falling minor line
//   music     an 8-second loop at 120 beats a minute
namespace GameSounds {

void RegisterAll();

}  // namespace GameSounds

/*
 * Ties a panel of controls to whichever vehicle the bound racer drives. OnStart picks the racer,
 * hooks each control to a callback that looks the vehicle up again when it fires, and then calls
 * UpdateValues to load the controls. The same refresh runs when the show toggle changes and when
 * the racer reports a switch, so values flow from control to vehicle on input and from vehicle to
 * control on refresh. Controls left unassigned are skipped throughout.
 */
#include "game/standing/DebugView.h"

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/ui/Joystick.h"
#include "game/race/PlayerController.h"
#include "game/standing/SwitchButton.h"
#include "game/track/Fly.h"
#include "game/track/Lean.h"
#include "game/track/Turn.h"

RACER_REGISTER_COMPONENT(DebugView);

namespace {

// These two numbers are positions in the drop-down's list, so its entries must stay in this order.
constexpr int kSteersVelocity = 0;  // the drop-down entry for constSpeed on
constexpr int kAddsSideways = 1;

void SetShown(const engine::Component* control, bool shown) {
  if (control) control->gameObject().SetActive(shown);
}

}  // namespace

bool DebugView::Allowed() { return engine::Application::IsDevelopmentBuild() || enabledInRelease; }

// The permission is read once, here: EnableInRelease has to be called before the panel is created
// to have an effect on it.
void DebugView::OnCreate() {
  if (!Allowed()) gameObject().SetActive(false);
}

// Looked up on each call and not stored, because a swap gives the racer another vehicle. Null
// without a racer or a vehicle; callers check for it.
Vehicle* DebugView::Current() const {
  Player* racer = target.Get();
  return racer ? racer->CurrentVehicle() : nullptr;
}

// Null when there is no vehicle or it lacks the behaviour, which UpdateValues uses to hide the
// matching sliders and the slider callbacks use to drop the write.
template <class B>
B* DebugView::Behaviour() const {
  Vehicle* vehicle = Current();
  return vehicle ? vehicle->gameObject().GetComponentInChildren<B>(true) : nullptr;
}

// The callbacks passed in capture a bare `this`. The Ref held beside them is tested first, so a
// slider that outlives the panel doesn't call into a destroyed object.
void DebugView::Listen(const engine::Ref<ValueSlider>& slider, std::function<void(float)> write) {
  if (ValueSlider* s = slider.Get()) {
    engine::Ref<DebugView> self(this);
    s->OnValueChanged.Add([self, write](float v) {
      if (self) write(v);
    });
  }
}

void DebugView::OnStart() {
  // The human racer; a level without one gets the first racer, as any view of a Player would.
  if (PlayerController* human = engine::FindObjectOfType<PlayerController>()) {
    if (Player* racer = human->GetComponent<Player>()) Bind(*racer);
  }
  // Reached when there is no human racer, and also when the human's object carries no Player.
  if (!target) AutoBind();

  engine::Ref<DebugView> self(this);
  std::vector<SwitchButton*> buttons;
  gameObject().GetComponentsInChildren<SwitchButton>(buttons);
  for (SwitchButton* b : buttons)
    b->OnSwitchPressed.Add([self](VehicleTemplate vehicle) {
      if (DebugView* view = self.Get()) view->Switch(std::move(vehicle));
    });

  if (ValueToggle* show = showDebugToggle.Get())
    show->OnValueChanged.Add([self](bool) {
      if (DebugView* view = self.Get()) view->UpdateValues();
    });

  // Each callback finds its vehicle or behaviour at the moment the slider moves, so these hooks
  // are added once and still work after a swap. With nothing to write to, the move is ignored.
  Listen(steerSpeedSlider, [this](float v) { if (Vehicle* c = Current()) c->steeringLerpSpeed = v; });
  Listen(maxSteeringAngleSlider, [this](float v) { if (Vehicle* c = Current()) c->maxSteeringAngle = v; });
  Listen(driveSpeedSlider, [this](float v) { if (Vehicle* c = Current()) c->speed = v; });
  Listen(driftSlider, [this](float v) { if (Turn* b = Behaviour<Turn>()) b->drift = v; });
  Listen(leanSlider, [this](float v) { if (Lean* b = Behaviour<Lean>()) b->lean = v; });
  Listen(leanLerpSlider, [this](float v) { if (Lean* b = Behaviour<Lean>()) b->leanLerp = v; });
  Listen(flightHeightSlider, [this](float v) { if (Fly* b = Behaviour<Fly>()) b->flightHeight = v; });
  Listen(riseSpeedSlider, [this](float v) { if (Fly* b = Behaviour<Fly>()) b->riseSpeed = v; });

  if (ValueDropdown* mode = speedVectorDropdown.Get())
    mode->OnValueChanged.Add([self](int entry) {
      DebugView* view = self.Get();
      // Entry 0 turns constSpeed on and entry 1 turns it off; any other entry would count as on.
      if (Vehicle* c = view ? view->Current() : nullptr) c->constSpeed = entry != kAddsSideways;
    });

  if (ValueToggle* stickToggle = showJoystickToggle.Get()) {
    engine::Ref<engine::Joystick> stick = engine::FindObjectOfType<engine::Joystick>();
    // The toggle takes the joystick's present state before the callback is added, so this first
    // setting doesn't go through it. Without a joystick the toggle stays as it was and its
    // callback does nothing.
    if (stick) stickToggle->SetValue(stick->Visible());
    stickToggle->OnValueChanged.Add([stick](bool visible) {
      if (engine::Joystick* j = stick.Get()) j->SetVisible(visible);
    });
  }

  UpdateValues();

  // Hooked to the racer bound at this point. The refresh hangs on the racer's event and not on
  // Switch, so a swap begun elsewhere reloads the panel too.
  if (Player* racer = target.Get())
    racer->OnSwitched.Add([self](Vehicle*) {
      if (DebugView* view = self.Get()) view->UpdateValues();
    });
}

// Works in two passes: first which controls are visible, then what they hold. Hidden controls are
// loaded as well if the vehicle has their value, so they are current when shown.
void DebugView::UpdateValues() {
  const ValueToggle* showToggle = showDebugToggle.Get();
  // Without a show toggle this is false and the controls below stay hidden.
  const bool show = showToggle && showToggle->Value();
  Vehicle* vehicle = Current();
  Turn* turn = Behaviour<Turn>();
  Lean* lean = Behaviour<Lean>();
  Fly* fly = Behaviour<Fly>();

  if (engine::GameObject* selection = vehicleSelection.Get()) selection->SetActive(show);
  for (const auto* s : {&steerSpeedSlider, &maxSteeringAngleSlider, &driveSpeedSlider}) SetShown(s->Get(), show);
  SetShown(speedVectorDropdown.Get(), show);
  SetShown(showJoystickToggle.Get(), show);
  SetShown(driftSlider.Get(), show && turn);
  SetShown(leanSlider.Get(), show && lean);
  SetShown(leanLerpSlider.Get(), show && lean);
  SetShown(flightHeightSlider.Get(), show && fly);
  SetShown(riseSpeedSlider.Get(), show && fly);

  // With no vehicle the controls keep their last values, though their visibility has already been
  // set.
  if (!vehicle) return;
  // Setting a control writes its value straight back: read everything first.
  const float steer = vehicle->steeringLerpSpeed, angle = vehicle->maxSteeringAngle, speed = vehicle->speed;
  const bool constSpeed = vehicle->constSpeed;
  if (ValueSlider* s = steerSpeedSlider.Get()) s->SetValue(steer);
  if (ValueSlider* s = maxSteeringAngleSlider.Get()) s->SetValue(angle);
  if (ValueSlider* s = driveSpeedSlider.Get()) s->SetValue(speed);
  if (turn)
    if (ValueSlider* s = driftSlider.Get()) s->SetValue(turn->drift);
  if (lean) {
    // Both values are copied before either slider is set, for the same reason as above; the Fly
    // pair below does likewise.
    const float amount = lean->lean, rate = lean->leanLerp;
    if (ValueSlider* s = leanSlider.Get()) s->SetValue(amount);
    if (ValueSlider* s = leanLerpSlider.Get()) s->SetValue(rate);
  }
  if (fly) {
    const float height = fly->flightHeight, rise = fly->riseSpeed;
    if (ValueSlider* s = flightHeightSlider.Get()) s->SetValue(height);
    if (ValueSlider* s = riseSpeedSlider.Get()) s->SetValue(rise);
  }
  if (ValueDropdown* d = speedVectorDropdown.Get()) d->SetValue(constSpeed ? kSteersVelocity : kAddsSideways);
}

// Does nothing without a racer. The panel isn't refreshed here: that follows from the OnSwitched
// hook made in OnStart.
void DebugView::Switch(VehicleTemplate vehicle) {
  if (Player* racer = target.Get()) racer->Switch(std::move(vehicle), racer->transform().position());
}

// Being a static member, this can register the private control references. UpdateValues is
// registered as well, so it can be reached by name.
void DebugView::Describe(engine::TypeBuilder<DebugView>& t) {
  t.Field("showDebugToggle", &DebugView::showDebugToggle)
      .Field("vehicleSelection", &DebugView::vehicleSelection)
      .Field("steerSpeedSlider", &DebugView::steerSpeedSlider)
      .Field("maxSteeringAngleSlider", &DebugView::maxSteeringAngleSlider)
      .Field("driveSpeedSlider", &DebugView::driveSpeedSlider)
      .Field("driftSlider", &DebugView::driftSlider)
      .Field("leanSlider", &DebugView::leanSlider)
      .Field("leanLerpSlider", &DebugView::leanLerpSlider)
      .Field("flightHeightSlider", &DebugView::flightHeightSlider)
      .Field("riseSpeedSlider", &DebugView::riseSpeedSlider)
      .Field("speedVectorDropdown", &DebugView::speedVectorDropdown)
      .Field("showJoystickToggle", &DebugView::showJoystickToggle)
      .Method("UpdateValues", &DebugView::UpdateValues);
}

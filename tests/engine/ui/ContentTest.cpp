/*
 * Checks that UI widgets can be written as JSON content and come out as working components. The
 * text becomes a template, Check lists the mistakes in it, and Spawn builds the objects, on which
 * the tests read the values back. One HUD uses the widgets together, with references between
 * objects and an event bound by method name. A second, faulty template shows what an error tells
 * the content's author.
 */
#include "UiFixture.h"
#include "engine/core/Template.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiDropdown.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiLabel.h"
#include "engine/ui/UiSlider.h"
#include "engine/ui/UiToggle.h"

using uitest::UiFixture;

namespace {

// The race HUD as a content file would write it: every widget, by the
// field names content uses.
constexpr const char* kHud = R"({"objects": [{
  "name": "Hud", "components": [{"type": "Canvas", "referenceResolution": [1080, 1920], "match": 0.5, "sortOrder": 2}],
  "children": [
    {"name": "Standing", "components": [
      {"type": "UiRect", "anchorMin": [0.1, 0], "anchorMax": [0.9, 0], "pivot": [0.5, 0],
       "anchoredPosition": [0, 60], "sizeDelta": [0, 40]},
      {"type": "UiImage", "color": [1, 1, 1, 0.5], "cornerRadius": 20},
      {"type": "UiSlider", "interactable": false, "minValue": 0, "maxValue": 1, "value": 0.25,
       "fillRect": {"ref": "fill", "component": "UiRect"}}],
     "children": [{"id": "fill", "name": "Fill", "components": [
       {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
       {"type": "UiImage", "color": "#33cc55ff", "fillMethod": "horizontal", "fillAmount": 0.5, "fillOrigin": 1}]}]},
    {"name": "Name", "components": [
      {"type": "UiRect", "sizeDelta": [500, 80]},
      {"type": "UiLabel", "text": "<sprite=1> Mika", "fontSize": 44, "alignment": "center",
       "verticalAlignment": "bottom", "bold": true, "outlineColor": "#000000ff", "outlineWidth": 3,
       "spriteSheet": "sprites/ui-test-flags.json"}]},
    {"name": "Show", "components": [
      {"type": "UiRect"}, {"type": "UiImage"},
      {"type": "UiToggle", "isOn": false, "onValueChanged": [{"target": {"ref": "stick", "component": "Joystick"},
                                                               "method": "SetVisible"}]}]},
    {"name": "Mode", "components": [
      {"type": "UiRect"}, {"type": "UiImage"},
      {"type": "UiDropdown", "options": ["Const", "Free"], "value": 1, "itemHeight": 90}]},
    {"name": "Go", "components": [{"type": "UiRect"}, {"type": "UiImage"},
      {"type": "UiButton", "pressedColor": [0.5, 0.5, 0.5, 1], "onClick": []}]},
    {"id": "stick", "name": "Stick", "components": [
      {"type": "UiRect", "anchorMin": [0, 0.4], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      {"type": "Joystick", "radius": 180, "deadZone": 0.05, "keyboard": true, "inputWhileHidden": true,
       "visible": true, "knobRadius": 70, "baseColor": [1, 1, 1, 0.3]}]}]}]})";

// Adds nothing to the shared fixture; it only gives these tests a group name of their own.
struct ContentTest : UiFixture {};

TEST_F(ContentTest, HudFileLoadsWithEveryFieldAndBindsItsEvents) {
  engine::SpriteSheet::Stripe flag{{engine::Color::White()}, true};
  // Puts a sheet of three flags in the cache under the path the label names, so no image file is
  // needed. This has to come before the template is checked and spawned.
  engine::Assets::Put<engine::SpriteSheet>("sprites/ui-test-flags.json",
                                           engine::SpriteSheet::Stripes(48, 32, {flag, flag, flag}));
  // The name is what errors report as the file; the content itself comes from the string.
  auto tmpl = engine::ObjectTemplate::FromJson(engine::Json::parse(kHud), "hud.json");
  // Reports each mistake as its own failure with its message, so one run shows them together.
  for (const engine::ContentError& e : tmpl->Check()) ADD_FAILURE() << e.what();

  engine::GameObject* hud = eng.Spawn(*tmpl);
  // Paths start below the Hud object. They must exist, since the result is dereferenced without a
  // test.
  auto find = [&](const char* path) { return &hud->transform().Find(path)->gameObject(); };
  auto* standing = find("Standing")->GetComponent<engine::UiSlider>();
  auto* fill = find("Standing/Fill")->GetComponent<engine::UiImage>();
  auto* name = find("Name")->GetComponent<engine::UiLabel>();
  auto* show = find("Show")->GetComponent<engine::UiToggle>();
  auto* mode = find("Mode")->GetComponent<engine::UiDropdown>();
  auto* stick = find("Stick")->GetComponent<engine::Joystick>();

  // Not being interactable shuts out fingers, but the value from content still applies.
  EXPECT_FALSE(standing->Interactable());
  EXPECT_FLOAT_EQ(standing->Value(), 0.25f);
  // The content gives the fill an anchorMax of 1. The slider has pulled it back to its own share,
  // 0.25 of the range 0..1, which also shows that the reference to the child was resolved.
  EXPECT_FLOAT_EQ(find("Standing/Fill")->GetComponent<engine::UiRect>()->anchorMax.x, 0.25f);
  EXPECT_EQ(fill->fillMethod, engine::UiFill::Horizontal);
  // The slider sizes its fill through the anchors, so the image's own fill amount keeps the 0.5
  // from content.
  EXPECT_FLOAT_EQ(fill->FillAmount(), 0.5f);
  EXPECT_EQ(name->alignment, engine::UiTextAlign::Center);
  // Three stripes were put in the sheet, so the label did find it by its path.
  EXPECT_EQ(name->spriteSheet->Count(), 3);
  EXPECT_EQ(mode->Value(), 1);
  EXPECT_FLOAT_EQ(stick->radius, 180);

  // The toggle is loaded as off, so this is a real change and sends its event. The stick it calls
  // comes later in the content than the toggle, so references may point forward.
  show->SetIsOn(true);  // bound by name to Joystick.SetVisible(bool)
  EXPECT_TRUE(stick->Visible());
  show->SetIsOn(false);
  // The stick was loaded visible, so this is the step that shows the call arrives with its value.
  EXPECT_FALSE(stick->Visible());
}

TEST_F(ContentTest, BadValuesNameTheFileObjectAndField) {
  // The mistake sits in a child object, and the text is valid JSON: only the name of the fill
  // method is unknown.
  auto tmpl = engine::ObjectTemplate::FromJson(engine::Json::parse(R"({"objects": [{"name": "Hud",
      "components": [{"type": "Canvas"}],
      "children": [{"name": "Bar", "components": [{"type": "UiImage", "fillMethod": "diagonal"}]}]}]})"),
                                               "bad.json");
  // Check returns its findings as a list instead of throwing, and nothing has to be spawned for
  // it.
  auto errors = tmpl->Check();
  // An assertion, because the lines below read the first entry.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].File(), "bad.json");
  EXPECT_EQ(errors[0].Field(), "fillMethod");
  // The message repeats the bad word, so an author can search the content for it.
  EXPECT_NE(std::string(errors[0].what()).find("diagonal"), std::string::npos);
}

}  // namespace

// Reading a component's values out of a template without spawning it, as
// the gates read a vehicle's icon.
#include <gtest/gtest.h>

#include "Probe.h"
#include "engine/core/Template.h"

namespace {

using enginetest::Probe;

// The search passes Empty, which has no Probe, enters the placed Kit and stops at Part. Part's own
// value is 1 and the placement sets 7, so 7 must come out.
TEST(DescribedComponent, FindsTheFirstInTreeOrderWithNestedOverridesApplied) {
  auto inner = engine::ObjectTemplate::FromJson(engine::Json::parse(R"({"objects": [
    {"name": "Kit", "children": [
      {"name": "Part", "components": [{"type": "Probe", "tagName": "inner", "value": 1, "buddy": {"ref": "kit"}}]}]}
  ]})"),
                                                "templates/Kit.json");
  // Stored under the path that Rig's placement names, so the nested template is found without a
  // file on disk.
  engine::Assets::Put<engine::ObjectTemplate>("templates/Kit.json", inner);
  auto outer = engine::ObjectTemplate::FromJson(engine::Json::parse(R"({"objects": [
    {"name": "Rig", "children": [
      {"name": "Empty"},
      {"template": "templates/Kit.json", "name": "Placed", "overrides": {"Part:Probe": {"value": 7}}},
      {"name": "Later", "components": [{"type": "Probe", "tagName": "later"}]}]}
  ]})"),
                                                "templates/Rig.json");
  // The journal is shared by all tests in the process, so it is emptied to make any hook run by
  // the read show up.
  enginetest::Journal().clear();
  std::unique_ptr<Probe> p = outer->Described<Probe>("Probe");
  EXPECT_TRUE(enginetest::Journal().empty()) << "no hook runs";
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->tagName, "inner") << "tree order: the nested kit comes before Later";
  EXPECT_EQ(p->value, 7) << "the placement's override wins";
  EXPECT_FALSE(p->buddy) << "references stay empty";
  // A type that isn't among the template's listed components gives null, not an error.
  EXPECT_EQ(outer->DescribedComponent("Transform"), nullptr);
  EXPECT_EQ(outer->Described<Probe>("NoSuchType"), nullptr);
}

}  // namespace

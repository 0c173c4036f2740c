// Lookups and finds answer from what they learned of each pair of classes:
// the answers must stay a dynamic_cast's, for the exact class, for a base
// and for a base that is not a component at all.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"

using engine::Component;
using engine::Engine;
using engine::GameObject;

namespace {

struct Loud {
  virtual ~Loud() = default;
  virtual int Volume() const = 0;
};
class Animal : public Component {};
class Dog : public Animal, public Loud {
 public:
  int Volume() const override { return 3; }
};
class Cat : public Animal {};
class Stone : public Component {};

TEST(ComponentCastTest, AnswersAsADynamicCastWould) {
  Engine eng;
  GameObject* o = eng.CreateObject("o");
  auto* stone = o->AddComponent<Stone>();
  auto* dog = o->AddComponent<Dog>();
  auto* cat = o->AddComponent<Cat>();
  GameObject* child = eng.CreateObject("child", &o->transform());
  auto* kitten = child->AddComponent<Cat>();
  for (int pass = 0; pass < 2; ++pass) {  // the second pass answers from what the first learned
    SCOPED_TRACE(pass);
    EXPECT_EQ(o->GetComponent<Animal>(), dog);
    EXPECT_EQ(o->GetComponent<Cat>(), cat);
    EXPECT_EQ(o->GetComponent<Stone>(), stone);
    EXPECT_EQ(o->GetComponent<Component>(), &o->transform());
    EXPECT_EQ(o->GetComponent<engine::Transform>(), &o->transform());
    EXPECT_EQ(child->GetComponent<Dog>(), nullptr);
    Loud* loud = o->GetComponent<Loud>();
    ASSERT_EQ(loud, static_cast<Loud*>(dog));
    EXPECT_EQ(loud->Volume(), 3);
    EXPECT_EQ(child->GetComponent<Loud>(), nullptr);
    std::vector<Animal*> animals;
    o->GetComponentsInChildren(animals);
    EXPECT_EQ(animals, (std::vector<Animal*>{dog, cat, kitten}));
    EXPECT_EQ(child->GetComponentInParent<Loud>(), static_cast<Loud*>(dog));
  }
}

TEST(ComponentCastTest, FindsOfABaseHearOfItsKindComingAndGoing) {
  Engine eng;
  GameObject* o = eng.CreateObject("o");
  EXPECT_TRUE(eng.FindObjectsOfType<Animal>().empty());
  EXPECT_EQ(eng.FindObjectOfType<Loud>(), nullptr);
  auto* dog = o->AddComponent<Dog>();
  EXPECT_EQ(eng.FindObjectsOfType<Animal>(), (std::vector<Animal*>{dog}));
  EXPECT_EQ(eng.FindObjectOfType<Loud>(), static_cast<Loud*>(dog));
  auto* cat = eng.CreateObject("p")->AddComponent<Cat>();
  o->AddComponent<Stone>();
  EXPECT_EQ(eng.FindObjectsOfType<Animal>(), (std::vector<Animal*>{dog, cat}));
  EXPECT_EQ(eng.FindObjectsOfType<Loud>(), (std::vector<Loud*>{dog}));
  o->SetActive(false);
  EXPECT_EQ(eng.FindObjectsOfType<Animal>(), (std::vector<Animal*>{cat}));
  EXPECT_EQ(eng.FindObjectsOfType<Animal>(true), (std::vector<Animal*>{dog, cat}));
  o->SetActive(true);
  eng.Destroy(dog);
  eng.FlushDestruction();
  EXPECT_EQ(eng.FindObjectsOfType<Animal>(), (std::vector<Animal*>{cat}));
  EXPECT_EQ(eng.FindObjectOfType<Loud>(), nullptr);
}

}  // namespace

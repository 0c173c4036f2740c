// What only shows once every file is known: templates that spawn
// themselves through their settings (the race would never end), and wallet
// views of a currency the wallet system does not keep (the game would stop
// at its first frame). Both are content errors at the check, naming file,
// object and field.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/content/Content.h"
#include "engine/content/ContentFixture.h"

namespace {

struct Case {
  const char* what;
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<std::string> parts;  // one reported line holds all of these; empty: the folder is clean
};

std::string Blast(const std::string& name, const std::string& blast) {
  return R"({"objects": [{"name": ")" + name + R"(", "components": [
      {"type": "ExplodeOnImpact", "fxTemplate": ")" + blast + R"("}]}]})";
}

std::string MainWith(const std::string& currencies, const std::string& views) {
  return R"({"objects": [{"name": "Wallets", "components": [{"type": "WalletSystem", "currencies": )" + currencies +
         "}]}" + views + "]}";
}

const char* kView = R"(, {"name": "Counter", "components": [{"type": "WalletView", "currency": "currencies/Coin.json"}]})";

std::vector<Case> Cases() {
  return {
      {"a projectile whose blast is itself",
       {{"templates/Shell.json", Blast("Shell", "templates/Shell.json")}},
       {"templates/Shell.json: object 'Shell': field 'fxTemplate': spawns itself: templates/Shell.json -> "
        "templates/Shell.json"}},
      {"two effects that spawn each other",
       {{"templates/B.json", Blast("B", "templates/A.json")}, {"templates/A.json", Blast("A", "templates/B.json")}},
       {"templates/A.json: object 'A': field 'fxTemplate'", "templates/A.json -> templates/B.json -> templates/A.json"}},
      {"a loop made by the override of a placed template",
       {{"templates/Outer.json", R"({"objects": [{"name": "Outer", "children": [{"template": "templates/Inner.json",
           "name": "In", "overrides": {"ExplodeOnImpact": {"fxTemplate": "templates/Outer.json"}}}]}]})"},
        {"templates/Inner.json", Blast("Inner", "templates/Smoke.json")},
        {"templates/Smoke.json", R"({"objects": [{"name": "Smoke"}]})"}},
       {"templates/Outer.json: object 'Outer/In': field 'overrides.ExplodeOnImpact.fxTemplate'",
        "spawns itself: templates/Outer.json -> templates/Outer.json"}},
      {"a chain of spawns that ends",
       {{"templates/A.json", Blast("A", "templates/B.json")}, {"templates/B.json", Blast("B", "templates/C.json")},
        {"templates/C.json", R"({"objects": [{"name": "C"}]})"}},
       {}},
      {"a wallet view while the wallet system has no currencies",
       {{"scenes/Main.scene.json", MainWith("[]", kView)}},
       {"scenes/Main.scene.json: object 'Counter': field 'currency'", "currencies/Coin.json",
        "object 'Wallets'", "its currencies: none"}},
      {"a wallet view in a placed template, of a currency the system does not keep",
       {{"scenes/Main.scene.json", MainWith(R"(["currencies/Gem.json"])",
                                            R"(, {"template": "templates/Counter.json", "name": "Coins"})")},
        {"templates/Counter.json", R"({"objects": [{"name": "Counter", "children": [{"name": "Amount",
           "components": [{"type": "WalletView", "currency": "currencies/Coin.json"}]}]}]})"}},
       {"object 'Coins/Amount': field 'currency'", "its currencies: currencies/Gem.json"}},
      {"a wallet view of a kept currency", {{"scenes/Main.scene.json", MainWith(R"(["currencies/Coin.json"])", kView)}},
       {}},
  };
}

TEST(SpawnLoopsAndWallets, EachIsFoundByTheCheck) {
  for (const Case& k : Cases()) {
    SCOPED_TRACE(k.what);
    content_test::TempContent c;
    c.Write("build.json", R"({"scenes": ["scenes/Start.scene.json", "scenes/Main.scene.json"]})");
    c.Write("scenes/Start.scene.json", R"({"objects": []})");
    c.Write("scenes/Main.scene.json", R"({"objects": []})");
    c.Write("currencies/Coin.json", R"({"label": "Coins", "keshSpriteIndex": 0})");
    c.Write("currencies/Gem.json", R"({"label": "Gems", "keshSpriteIndex": 1})");
    for (const auto& [path, text] : k.files) c.Write(path, text);
    std::ostringstream report;
    engine::content::CheckAll(c.Root(), report);
    const std::string text = report.str();
    if (k.parts.empty()) {
      EXPECT_EQ(text.find("spawns itself"), std::string::npos) << text;
      EXPECT_EQ(text.find("does not keep"), std::string::npos) << text;
      continue;
    }
    std::istringstream lines(text);
    bool found = false;
    for (std::string line; std::getline(lines, line) && !found;) {
      bool all = true;
      for (const std::string& p : k.parts) all = all && line.find(p) != std::string::npos;
      found = all;
    }
    EXPECT_TRUE(found) << text;
    // One loop, one line, wherever the walk began.
    EXPECT_EQ(text.find("spawns itself"), text.rfind("spawns itself")) << text;
  }
}

}  // namespace

#pragma once
// The promotion list of the content-server tree, "V2/GameAndroid.xml", and the pictures it names:
// for every app of assets/content-server/promotion.json an icon, a banner and a GIF icon, drawn
// with the art tool from the app's colours, symbol and motion. Held to the limits the game reads
// them within.
#include <filesystem>
#include <vector>

#include "engine/core/Result.h"
#include "tools/content/ContentTree.h"

namespace tools::content {

inline constexpr std::string_view kPromotionListPath = "V2/GameAndroid.xml";
/// The folder of the pictures: "Promotion/<package>/icon.png", "icon.gif", "banner.png".
inline constexpr std::string_view kPromotionFolder = "Promotion";

/// The list and the pictures of the apps `description` names; an error names the first app or
/// picture that is wrong.
engine::Result<std::vector<ContentItem>> PromotionItems(const std::filesystem::path& description);

}  // namespace tools::content

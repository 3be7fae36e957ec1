/*
 * Fills a ContentLimits from Settings, one key per field, on each call. The result is a snapshot
 * that does not follow later changes of the settings, and the defaults in the struct are all
 * overwritten here.
 */
#include "engine/platform/ContentLimits.h"

#include "engine/platform/Settings.h"

namespace engine {

ContentLimits ContentLimits::Current() {
  ContentLimits limits;
  limits.prefabMaxDepth = Settings::GetCount(kPrefabMaxDepthKey);
  limits.prefabMaxObjects = Settings::GetCount(kPrefabMaxObjectsKey);
  limits.zipEntryMaxBytes = Settings::GetCount(kZipEntryMaxBytesKey);
  limits.zipEntryMaxRatio = Settings::GetCount(kZipEntryMaxRatioKey);
  limits.imageMaxPixels = Settings::GetCount(kImageMaxPixelsKey);
  limits.chartMaxBytes = Settings::GetCount(kChartMaxBytesKey);
  limits.promoListMaxBytes = Settings::GetCount(kPromoListMaxBytesKey);
  limits.promoImageMaxBytes = Settings::GetCount(kPromoImageMaxBytesKey);
  limits.gifMaxPixels = Settings::GetCount(kGifMaxPixelsKey);
  return limits;
}

}  // namespace engine

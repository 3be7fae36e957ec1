#include "game/content/DataManager.h"

namespace game {

std::map<std::int32_t, std::shared_ptr<SongData>> DataManager::SongDataList;
std::vector<std::shared_ptr<SongData>> DataManager::SongList;
std::map<std::string, std::vector<std::shared_ptr<SongData>>> DataManager::SeriesSongDict;
std::map<std::string, std::shared_ptr<SongData>> DataManager::SongMainDic;
std::string DataManager::savePath;
std::string DataManager::abBundlePath;

const SongData* DataManager::ChartOf(const std::string& chartName) {
  const auto found = SongMainDic.find(chartName);
  return found == SongMainDic.end() ? nullptr : found->second.get();
}

void DataManager::Reset() {
  SongDataList.clear();
  SongList.clear();
  SeriesSongDict.clear();
  SongMainDic.clear();
  savePath.clear();
  abBundlePath.clear();
}

}  // namespace game

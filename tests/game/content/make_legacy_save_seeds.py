#!/usr/bin/env python3
"""Writes the fuzz seeds of the legacy save decoder into fuzz/corpus/legacy_save/.

Files named valid-* are whole legacy saves (Base64 of GZip of JSON) and must decode; json-* are the
JSON inside a save (the fuzz target wraps inputs starting with an odd byte); garbage-* must fail.
"""
import base64
import gzip
import json
import pathlib
import random

OUT = pathlib.Path(__file__).resolve().parents[3] / "fuzz" / "corpus" / "legacy_save"

FULL = {
    "coin": 120, "Sumhp": 6, "Hp_Video": 2, "musicSwitch": False, "soundSwitch": True, "vibrateValue": 20,
    "caliBrateValue": -35, "rateDate": "2023-06-01T08:30:15.1234567+08:00", "skinId": 3, "skinMateId": 2,
    "skinRivalId": 1, "skinArrowNoteId": 4, "skinShotId": 5, "isAcceptProctol": True,
    "isAcceptProctolForAd": True, "isRate": False, "rewardTime": "2023-06-01 09:00:00", "Sensitivity": 0.85,
    "version": 9, "isUpdate": False, "IsReadyGame": False, "OldSongListMd5": "0123456789abcdef0123456789abcdef",
    "skinUnlockDic": {"0": True, "3": True}, "skinMateUnlockDic": {"2": True}, "skinArrowUnlockDic": {"4": True},
    "skinShotUnlockDic": {"5": True}, "skinRivalUnlockDic": {"1": True},
    "songInfo": {"1002": {"isPlay": True, "isUnlock": True, "onlyVideo": False, "star_easy": 3,
                          "star_normal": 2, "star_hard": 1}},
    "songDiff": {"1002": {"DiffValu": 2}},
}


def save_file(json_text: str) -> bytes:
    return base64.b64encode(gzip.compress(json_text.encode(), mtime=0))


def main() -> None:
    OUT.mkdir(parents=True, exist_ok=True)
    seeds = {
        "valid-full": save_file(json.dumps(FULL)),
        "valid-empty-object": save_file("{}"),
        "valid-minimum-date": save_file('{"rateDate": "0001-01-01T00:00:00", "coin": 1}'),
        "json-full": json.dumps(FULL).encode(),
        "json-wrong-types": b'{"coin": "1", "skinUnlockDic": {"x": 1}, "songInfo": {"1": 2}, "Sensitivity": 1e300}',
        "garbage-text": b"not a save file at all",
        "garbage-truncated": save_file(json.dumps(FULL))[:60],
    }
    rng = random.Random(7)
    seeds["garbage-bytes"] = bytes(rng.randrange(256) for _ in range(96))
    for name, data in seeds.items():
        (OUT / name).write_bytes(data)


if __name__ == "__main__":
    main()

// The save record's bytes: the exact stream we write, records from other builds, and damaged streams.
#include "game/save_manager.h"
#include "platform/storage/nrbf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace gf {
namespace {

std::vector<uint8_t> FromHex(const std::string& hex) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// The first-run record, record by record.
const std::string kFirstRunHex =
    // header: root 1, header -1, version 1.0
    "00" "01000000" "ffffffff" "01000000" "00000000"
    // library 2 and its name (64 bytes)
    "0c" "02000000" "40" "47656172666c696e672c2056657273696f6e3d312e302e302e302c2043756c747572653d6e65757472"
    "616c2c205075626c69634b6579546f6b656e3d6e756c6c"
    // class 1 "SaveData", 9 members
    "05" "01000000" "08" "5361766544617461" "09000000"
    "056c6576656c" "03636172" "0a706c617965724e616d65" "0870726f6772657373" "0a756e6c6f636b43617273"
    "0e6375724c766c50726f6772657373" "0867616d654d6f6465" "04636f696e" "0b67616d6573506c61796564"
    // binary types, then the extra type information, then the library id
    "000001070700040000" "08" "08" "01" "01" "08" "0847616d654d6f6465" "02000000" "08" "08" "02000000"
    // level 1, car 0, name "Player" as string 3, references to arrays 4 and 5, position 1
    "01000000" "00000000" "06" "03000000" "06506c61796572" "09" "04000000" "09" "05000000" "01000000"
    // the sport inline as class -6 "GameMode" { value__ : Int32 } = 0
    "05" "faffffff" "0847616d654d6f6465" "01000000" "0776616c75655f5f" "00" "08" "02000000" "00000000"
    // coin 0, games played 0
    "00000000" "00000000"
    // array 4: five false sport flags
    "0f" "04000000" "05000000" "01" "0000000000"
    // array 5: 35 car flags, only the first set
    "0f" "05000000" "23000000" "01" "01" "00000000000000000000000000000000000000000000000000000000000000000000"
    // message end
    "0b";

TEST(SaveRecord, FirstRunBytesAreExact) {
    const std::vector<uint8_t> golden = FromHex(kFirstRunHex);
    ASSERT_EQ(golden.size(), 359u);
    EXPECT_EQ(SaveManager::Encode(SaveData{}), golden);
}

TEST(SaveRecord, LongNonAsciiNameTakesATwoByteLengthPrefix) {
    std::string name;
    for (int i = 0; i < 70; ++i) name += "Ж";  // 140 bytes of UTF-8
    SaveData d;
    d.playerName = name;
    // Same stream as the first run, with the string record's text replaced.
    std::string hex = kFirstRunHex;
    const std::string player = "06506c61796572";
    std::string nameHex = "8c01";
    for (int i = 0; i < 70; ++i) nameHex += "d096";
    hex.replace(hex.find(player), player.size(), nameHex);
    EXPECT_EQ(SaveManager::Encode(d), FromHex(hex));
    EXPECT_EQ(SaveManager::Decode(FromHex(hex))->playerName, name);
}

TEST(SaveRecord, RoundTripsEveryMember) {
    SaveData full;
    full.level = 123;
    full.car = 34;
    full.playerName = "  two spaces and 名前 ";
    *full.progress = {true, false, true, false, true};
    full.unlockCars = std::make_shared<FlagList>(40, false);
    (*full.unlockCars)[0] = (*full.unlockCars)[17] = (*full.unlockCars)[39] = true;
    full.curLvlProgress = 11;
    full.gameMode = GameMode::Golf;
    full.coin = -5;
    full.gamesPlayed = 2'000'000'000;

    SaveData noName;
    noName.playerName.reset();
    SaveData emptyLists;
    emptyLists.unlockCars = std::make_shared<FlagList>();

    for (const SaveData& d : {full, noName, emptyLists, SaveData{}}) {
        std::string why;
        auto back = SaveManager::Decode(SaveManager::Encode(d), &why);
        ASSERT_TRUE(back) << why;
        EXPECT_EQ(*back, d);
    }
}

TEST(SaveRecord, MissingNameShiftsTheLaterIdsDown) {
    SaveData d;
    d.playerName.reset();
    nrbf::ReadResult r = nrbf::Read(SaveManager::Encode(d));
    ASSERT_TRUE(r.stream) << r.error;
    const nrbf::Object* root = r.stream->Root();
    EXPECT_EQ(root->Member("playerName")->kind, nrbf::Value::Kind::Null);
    EXPECT_EQ(root->Member("progress")->objectId, 3);
    EXPECT_EQ(root->Member("unlockCars")->objectId, 4);
    EXPECT_EQ(root->Member("gameMode")->objectId, -5);
}

// A record as another build could write it: its own library name and namespace, other ids,
// the car list before the sport flags.
std::vector<uint8_t> ForeignRecord() {
    using namespace nrbf;
    auto i32 = [](const char* n) { return MemberInfo{n, BinaryType::Primitive, PrimitiveType::Int32, {}, 0}; };
    Writer w;
    w.SerializationHeader(7);
    w.BinaryLibrary(9, "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
    w.ClassWithMembersAndTypes({7, "Game.SaveData",
                                {i32("level"), i32("car"), {"playerName", BinaryType::String, PrimitiveType::Null, {}, 0},
                                 {"progress", BinaryType::PrimitiveArray, PrimitiveType::Boolean, {}, 0},
                                 {"unlockCars", BinaryType::PrimitiveArray, PrimitiveType::Boolean, {}, 0},
                                 i32("curLvlProgress"), {"gameMode", BinaryType::Class, PrimitiveType::Null, "Game.GameMode", 9},
                                 i32("coin"), i32("gamesPlayed")},
                                9, true});
    w.Value(Primitive::Int32(40));
    w.Value(Primitive::Int32(12));
    w.BinaryObjectString(30, "Ana");
    w.MemberReference(51);
    w.MemberReference(50);
    w.Value(Primitive::Int32(6));
    w.ClassWithMembersAndTypes({-60, "Game.GameMode", {i32("value__")}, 9, true});
    w.Value(Primitive::Int32(3));
    w.Value(Primitive::Int32(999));
    w.Value(Primitive::Int32(77));
    std::vector<Primitive> cars(35, Primitive::Boolean(true));
    w.ArraySinglePrimitive(50, PrimitiveType::Boolean, cars);
    std::vector<Primitive> sports = {Primitive::Boolean(true), Primitive::Boolean(true), Primitive::Boolean(true),
                                     Primitive::Boolean(false), Primitive::Boolean(false)};
    w.ArraySinglePrimitive(51, PrimitiveType::Boolean, sports);
    w.MessageEnd();
    return w.Take();
}

TEST(SaveRecord, RecordOfAnotherBuildLoads) {
    std::string why;
    auto d = SaveManager::Decode(ForeignRecord(), &why);
    ASSERT_TRUE(d) << why;
    EXPECT_EQ(d->level, 40);
    EXPECT_EQ(d->car, 12);
    EXPECT_EQ(d->playerName, "Ana");
    EXPECT_EQ(*d->progress, (FlagList{true, true, true, false, false}));
    EXPECT_EQ(d->unlockCars->size(), 35u);
    EXPECT_EQ(d->curLvlProgress, 6);
    EXPECT_EQ(d->gameMode, GameMode::SwimmingPool);
    EXPECT_EQ(d->coin, 999);
    EXPECT_EQ(d->gamesPlayed, 77);
}

// ---- damaged streams

std::string Why(const std::vector<uint8_t>& bytes) {
    std::string why;
    EXPECT_FALSE(SaveManager::Decode(bytes, &why));
    return why;
}

TEST(SaveRecord, EveryTruncationIsRefused) {
    const auto golden = SaveManager::Encode(SaveData{});
    for (size_t n = 0; n < golden.size(); ++n) {
        std::vector<uint8_t> cut(golden.begin(), golden.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_FALSE(Why(cut).empty()) << n;
    }
}

TEST(SaveRecord, EveryBitFlipIsReadOrRefusedWithoutHarm) {
    // Under the sanitizers this shows no flip reads out of bounds or allocates wildly.
    const auto golden = SaveManager::Encode(SaveData{});
    int refused = 0;
    for (size_t i = 0; i < golden.size(); ++i)
        for (int bit = 0; bit < 8; ++bit) {
            auto bytes = golden;
            bytes[i] ^= static_cast<uint8_t>(1u << bit);
            std::string why;
            if (!SaveManager::Decode(bytes, &why)) {
                ++refused;
                EXPECT_FALSE(why.empty());
            }
        }
    // Flips in lengths, types, ids and names are caught; flips in plain numbers cannot be.
    EXPECT_GT(refused, static_cast<int>(golden.size()) * 4);
}

// The first-run stream with the bytes at `offset` replaced.
std::vector<uint8_t> Patched(size_t offset, const std::string& hex) {
    auto bytes = SaveManager::Encode(SaveData{});
    const auto patch = FromHex(hex);
    std::copy(patch.begin(), patch.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    return bytes;
}

TEST(SaveRecord, AbsurdLengthsCountsAndShapesAreRefused) {
    const auto golden = SaveManager::Encode(SaveData{});
    const size_t classAt = 22 + 64 + 1;        // the SaveData class record
    const size_t carsAt = golden.size() - 1 - 35 - 10;  // the car list record
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"empty", {}, "empty"},
        {"library name of 2^31 - 1 bytes", Patched(22, "ffffffff07"), "string runs past the end"},
        {"string length over 2^31", Patched(22, "ffffffff0f"), "beyond 2^31"},
        {"member count 2^31 - 1", Patched(classAt + 14, "ffffff7f"), "member count larger than the stream"},
        {"negative member count", Patched(classAt + 14, "ffffffff"), "negative member count"},
        {"car list of 2^31 - 1 flags", Patched(carsAt + 5, "ffffff7f"), "array length larger than the stream"},
        {"negative car list length", Patched(carsAt + 5, "feffffff"), "negative array length"},
        {"unknown record type", Patched(carsAt, "2a"), "record type 42"},
        {"reference to a missing array", Patched(carsAt + 1, "63000000"), "reference to object 5"},
        {"flag that is neither 0 nor 1", Patched(carsAt + 10, "07"), "neither 0 nor 1"},
        {"no message end", std::vector<uint8_t>(golden.begin(), golden.end() - 1), "before its message end"},
    };
    for (const auto& c : cases) EXPECT_NE(Why(c.bytes).find(c.reason), std::string::npos) << c.name;

    auto trailing = golden;
    trailing.push_back(0);
    EXPECT_NE(Why(trailing).find("after the message end"), std::string::npos);
}

TEST(SaveRecord, StreamsOfAnotherTypeAreRefused) {
    using namespace nrbf;
    auto stream = [](const ClassInfo& info, auto values) {
        Writer w;
        w.SerializationHeader(1);
        w.BinaryLibrary(2, "Other");
        w.ClassWithMembersAndTypes(info);
        values(w);
        w.MessageEnd();
        return w.Take();
    };
    const MemberInfo i32{"level", BinaryType::Primitive, PrimitiveType::Int32, {}, 0};
    const auto settings = stream({1, "Settings", {i32}, 2, true}, [](Writer& w) { w.Value(Primitive::Int32(1)); });
    EXPECT_NE(Why(settings).find("Settings"), std::string::npos);
    const auto fewMembers = stream({1, "SaveData", {i32}, 2, true}, [](Writer& w) { w.Value(Primitive::Int32(1)); });
    EXPECT_NE(Why(fewMembers).find("1 members"), std::string::npos);
    const auto textOnly = [] {
        Writer w;
        w.SerializationHeader(1);
        w.BinaryObjectString(1, "SaveData");
        w.MessageEnd();
        return w.Take();
    }();
    EXPECT_FALSE(Why(textOnly).empty());
    // Text that is not a stream at all.
    const std::string json = "{\"level\": 3}";
    EXPECT_FALSE(Why(std::vector<uint8_t>(json.begin(), json.end())).empty());
}

TEST(SaveRecord, RunsOfNullsAndDeepNestingAreBounded) {
    using namespace nrbf;
    // An object array of 2^31 - 1 items that claims to be all nulls in five bytes.
    std::vector<uint8_t> nulls = FromHex("0001000000ffffffff0100000000000000" "1001000000ffffff7f" "0effffff7f" "0b");
    EXPECT_NE(nrbf::Read(nulls).error.find("null"), std::string::npos);
    // Arrays inside arrays, thousands deep.
    std::vector<uint8_t> deep = FromHex("0001000000ffffffff0100000000000000");
    for (int i = 0; i < 5000; ++i) {
        const auto rec = FromHex("10" "00000000" "01000000");
        deep.insert(deep.end(), rec.begin(), rec.end());
        const int32_t id = i + 1;
        std::memcpy(&deep[deep.size() - 8], &id, 4);
    }
    EXPECT_NE(nrbf::Read(deep).error.find("deeply"), std::string::npos);
}

TEST(SaveRecord, ReaderResolvesGenericRecords) {
    // A small stream with a nested class, a BinaryArray of strings, a null run and a repeated reference.
    using namespace nrbf;
    std::vector<uint8_t> s = FromHex(
        "0001000000ffffffff0100000000000000"
        "0c02000000034c6962"                                       // library 2 "Lib"
        "0501000000" "0450616972" "02000000" "0161" "0162" "0202" "02000000"  // class 1 Pair {a: Object, b: Object}
        "0503000000" "0450616972" "02000000" "0161" "0162" "0000" "0808" "02000000"  // inner class 3 Pair {int, int}
        "05000000" "06000000"
        "07" "04000000" "00" "01000000" "04000000" "01"            // b: BinaryArray 4, single, rank 1, 4 strings
        "0605000000" "026869"                                      //   "hi"
        "0d02"                                                     //   two nulls
        "0905000000"                                               //   the same "hi" again
        "0b");
    ReadResult r = Read(s);
    ASSERT_TRUE(r.stream) << r.error;
    const Stream& st = *r.stream;
    const Object* inner = st.Deref(*st.Root()->Member("a"));
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->Member("b")->primitive.AsInt64(), 6);
    const Object* arr = st.Deref(*st.Root()->Member("b"));
    ASSERT_TRUE(arr);
    ASSERT_EQ(arr->items.size(), 4u);
    EXPECT_EQ(st.Deref(arr->items[0])->text, "hi");
    EXPECT_EQ(arr->items[1].kind, Value::Kind::Null);
    EXPECT_EQ(st.Deref(arr->items[3])->text, "hi");
    EXPECT_EQ(st.libraries.at(2), "Lib");
}

} // namespace
} // namespace gf

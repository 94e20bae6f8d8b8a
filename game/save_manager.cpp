/*
 * Turns the save record into an NRBF byte stream and back, and decides what happens to the file
 * when reading goes wrong. Saving runs Encode and hands the finished bytes to AtomicFile. Loading
 * reads the file, lets Decode parse the stream and check its shape, then fits the values to the
 * ranges the game can use. Both directions share SaveDataClass: the writer emits it as the class
 * header, and the reader compares its member count. A caller must keep the writable flag from
 * LoadGameData and skip saving when it is false, since SaveGameData does not know about it.
 */
#include "game/save_manager.h"

#include "game/zone_manager.h"

#include "platform/core/log.h"
#include "platform/storage/atomic_file.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/nrbf.h"

#include <limits>
#include <stdexcept>

namespace gf {

// Two missing flag lists are equal, but a missing list differs from an empty one.
bool operator==(const SaveData& a, const SaveData& b) {
    auto sameFlags = [](const std::shared_ptr<FlagList>& x, const std::shared_ptr<FlagList>& y) {
        return (!x && !y) || (x && y && *x == *y);
    };
    return a.level == b.level && a.car == b.car && a.playerName == b.playerName && sameFlags(a.progress, b.progress) &&
           sameFlags(a.unlockCars, b.unlockCars) && a.curLvlProgress == b.curLvlProgress && a.gameMode == b.gameMode &&
           a.coin == b.coin && a.gamesPlayed == b.gamesPlayed;
}

namespace {

using nrbf::BinaryType;
using nrbf::PrimitiveType;

constexpr int32_t kRootId = 1;
// Ids 1 and 2 are taken by the record and the library, so Encode numbers the other objects from 3.
constexpr int32_t kLibraryId = 2;

nrbf::MemberInfo Int32Member(const char* name) { return {name, BinaryType::Primitive, PrimitiveType::Int32, {}, 0}; }

// The order here is the order in which Encode must write the values. The decoder looks members up
// by name, so it accepts another order, but not another number of members.
const nrbf::ClassInfo& SaveDataClass() {
    static const nrbf::ClassInfo info{
        kRootId,
        "SaveData",
        {
            Int32Member("level"),
            Int32Member("car"),
            {"playerName", BinaryType::String, PrimitiveType::Null, {}, 0},
            {"progress", BinaryType::PrimitiveArray, PrimitiveType::Boolean, {}, 0},
            {"unlockCars", BinaryType::PrimitiveArray, PrimitiveType::Boolean, {}, 0},
            Int32Member("curLvlProgress"),
            {"gameMode", BinaryType::Class, PrimitiveType::Null, "GameMode", kLibraryId},
            Int32Member("coin"),
            Int32Member("gamesPlayed"),
        },
        kLibraryId,
        true,
    };
    return info;
}

std::vector<nrbf::Primitive> Flags(const FlagList& flags) {
    std::vector<nrbf::Primitive> out;
    out.reserve(flags.size());
    for (bool f : flags) out.push_back(nrbf::Primitive::Boolean(f));
    return out;
}

// ---- decoding

struct NotARecord : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// "SaveData" as we write it, or with the namespace another build put in front.
bool NameIs(const std::string& name, const std::string& want) {
    // The dot is part of the match: "Abc.SaveData" passes, while "AbcSaveData" does not.
    return name == want || (name.size() > want.size() && name.ends_with("." + want));
}

// Typed access to the members of one record. A missing member or a wrong type throws NotARecord
// naming the member, so decoding gives a whole record or none. It holds references, so the stream
// must outlive it.
class RecordReader {
public:
    RecordReader(const nrbf::Stream& s, const nrbf::Object& root) : s_(s), root_(root) {}

    const nrbf::Value& Member(const char* name) const {
        const nrbf::Value* v = root_.Member(name);
        if (!v) throw NotARecord(std::string("the record has no member ") + name);
        return *v;
    }
    int32_t Int32(const char* name) const { return Int32Of(Member(name), name); }

    std::optional<std::string> Text(const char* name) const {
        const nrbf::Value& v = Member(name);
        // A null name is a valid record without a name, unlike a missing member, which throws.
        if (v.kind == nrbf::Value::Kind::Null) return std::nullopt;
        const nrbf::Object* o = s_.Deref(v);
        if (!o || o->kind != nrbf::Object::Kind::String) throw NotARecord(std::string(name) + " is not a string");
        return o->text;
    }

    std::shared_ptr<FlagList> Flags(const char* name) const {
        const nrbf::Value& v = Member(name);
        if (v.kind == nrbf::Value::Kind::Null) return nullptr;
        // Encode puts the flag arrays after the record and leaves references in the members, so
        // the value has to be followed to its object.
        const nrbf::Object* o = s_.Deref(v);
        // One dimension and Boolean elements are established here, before the loop below reads
        // each item as a bool.
        if (!o || o->kind != nrbf::Object::Kind::Array || o->lengths.size() != 1 ||
            o->elementType != BinaryType::Primitive || o->elementPrimitive != PrimitiveType::Boolean)
            throw NotARecord(std::string(name) + " is not a list of flags");
        auto flags = std::make_shared<FlagList>();
        flags->reserve(o->items.size());
        for (const auto& item : o->items) flags->push_back(item.primitive.AsBool());
        return flags;
    }

    // The stream holds an enum as a class with the single Int32 member value__. The number is not
    // checked against the known sports here; FitToGame does that.
    GameMode Mode(const char* name) const {
        const nrbf::Object* o = s_.Deref(Member(name));
        if (!o || o->kind != nrbf::Object::Kind::Class || !NameIs(o->classInfo->name, "GameMode") ||
            o->classInfo->members.size() != 1 || !o->Member("value__"))
            throw NotARecord(std::string(name) + " is not a sport");
        return static_cast<GameMode>(Int32Of(*o->Member("value__"), name));
    }

private:
    static int32_t Int32Of(const nrbf::Value& v, const char* name) {
        if (v.kind != nrbf::Value::Kind::Primitive || v.primitive.type != PrimitiveType::Int32)
            throw NotARecord(std::string(name) + " is not a 32-bit integer");
        // The type was just checked to be Int32, so narrowing from 64 bits loses nothing.
        return static_cast<int32_t>(v.primitive.AsInt64());
    }

    const nrbf::Stream& s_;
    const nrbf::Object& root_;
};

SaveData DecodeRecord(const nrbf::Stream& s) {
    const nrbf::Object& root = *s.Root();
    if (root.kind != nrbf::Object::Kind::Class) throw NotARecord("the root object is not a class");
    if (!NameIs(root.classInfo->name, "SaveData")) throw NotARecord("the file holds a " + root.classInfo->name);
    const auto& expected = SaveDataClass().members;
    // The lookups below would catch a missing member; this count also refuses a record that
    // carries extra ones.
    if (root.classInfo->members.size() != expected.size())
        throw NotARecord("the record has " + std::to_string(root.classInfo->members.size()) + " members");
    RecordReader r(s, root);
    SaveData d;
    d.level = r.Int32("level");
    d.car = r.Int32("car");
    d.playerName = r.Text("playerName");
    d.progress = r.Flags("progress");
    d.unlockCars = r.Flags("unlockCars");
    d.curLvlProgress = r.Int32("curLvlProgress");
    d.gameMode = r.Mode("gameMode");
    d.coin = r.Int32("coin");
    d.gamesPlayed = r.Int32("gamesPlayed");
    return d;
}

// Clamps to the nearer bound and logs it: with a range starting at 1, a stored 0 becomes 1. Both
// bounds are inclusive.
void Fit(int32_t& value, int32_t low, int32_t high, const char* what, const std::string& path) {
    if (value >= low && value <= high) return;
    const int32_t fitted = value < low ? low : high;
    Log::Warn("the save file " + path + " holds " + what + " " + std::to_string(value) + ", outside " +
              std::to_string(low) + " ... " + std::to_string(high) + "; using " + std::to_string(fitted));
    value = fitted;
}

// Values the game counts or indexes with must lie in range, or a readable record would still crash
// it or start a match that cannot end.
void FitToGame(SaveData& d, const std::string& path) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    if (!d.progress || d.progress->size() != kGameModeCount) {
        const size_t had = d.progress ? d.progress->size() : 0;
        auto fitted = std::make_shared<FlagList>(kGameModeCount, false);
        // Flags keep their index, which is the sport. A short list is padded with unfinished
        // sports, and a long one loses its tail.
        for (size_t i = 0; i < had && i < fitted->size(); ++i) (*fitted)[i] = (*d.progress)[i];
        d.progress = fitted;
        Log::Warn("the save file " + path + " holds " + std::to_string(had) + " sport flags; fitted to " +
                  std::to_string(kGameModeCount));
    }
    // Just a null list is replaced; the length of an existing one is left as read, so it may
    // differ from the number of cars.
    if (!d.unlockCars) d.unlockCars = std::make_shared<FlagList>();
    if (!IsGameMode(static_cast<int32_t>(d.gameMode))) {
        Log::Warn("the save file " + path + " names sport " + std::to_string(static_cast<int32_t>(d.gameMode)) +
                  ", which does not exist; continuing with soccer");
        d.gameMode = GameMode::Soccer;
    }
    // With the largest int32 as upper bound, this can change only values below 1.
    Fit(d.level, 1, kMax, "level", path);
    Fit(d.curLvlProgress, 1, ZoneManager::kLevelsPerSport, "level position", path);
    Fit(d.coin, 0, kMax, "a coin balance of", path);
    Fit(d.gamesPlayed, 0, kMax, "a games-played count of", path);
}

} // namespace

std::string SaveManager::Path() { return DataFolder::Path() + filename + ext; }

std::vector<uint8_t> SaveManager::Encode(const SaveData& data) {
    nrbf::Writer w;
    w.SerializationHeader(kRootId, -1, 1, 0);
    w.BinaryLibrary(kLibraryId, kLibraryName);
    // Ids in the order the objects are met; a missing object takes none.
    int32_t next = kLibraryId + 1;
    // With everything present the ids are 3 for the name, 4 for progress, 5 for cars and -6 for
    // the sport. Without a name they become 3 for progress, 4 for cars and -5 for the sport.
    const int32_t nameId = data.playerName ? next++ : 0;
    const int32_t progressId = data.progress ? next++ : 0;
    const int32_t carsId = data.unlockCars ? next++ : 0;
    const int32_t modeId = -(next++);  // a value type written inline takes a negative id

    // The values follow the class header without names, so the writes below must keep the order of
    // SaveDataClass.
    w.ClassWithMembersAndTypes(SaveDataClass());
    w.Value(nrbf::Primitive::Int32(data.level));
    w.Value(nrbf::Primitive::Int32(data.car));
    if (data.playerName) w.BinaryObjectString(nameId, *data.playerName); else w.ObjectNull();
    if (data.progress) w.MemberReference(progressId); else w.ObjectNull();
    if (data.unlockCars) w.MemberReference(carsId); else w.ObjectNull();
    w.Value(nrbf::Primitive::Int32(data.curLvlProgress));
    w.ClassWithMembersAndTypes({modeId, "GameMode", {Int32Member("value__")}, kLibraryId, true});
    w.Value(nrbf::Primitive::Int32(static_cast<int32_t>(data.gameMode)));
    w.Value(nrbf::Primitive::Int32(data.coin));
    w.Value(nrbf::Primitive::Int32(data.gamesPlayed));
    // These arrays resolve the references written above, so each needs the same id and the same
    // null test as its reference.
    if (data.progress) w.ArraySinglePrimitive(progressId, PrimitiveType::Boolean, Flags(*data.progress));
    if (data.unlockCars) w.ArraySinglePrimitive(carsId, PrimitiveType::Boolean, Flags(*data.unlockCars));
    w.MessageEnd();
    return w.Take();
}

// Both failures, bytes that do not parse and a stream that holds something else, end as an empty
// result. On success the reason text is left untouched.
std::optional<SaveData> SaveManager::Decode(std::span<const uint8_t> bytes, std::string* why) {
    nrbf::ReadResult r = nrbf::Read(bytes);
    if (!r.stream) {
        if (why) *why = r.error;
        return std::nullopt;
    }
    try {
        return DecodeRecord(*r.stream);
    } catch (const NotARecord& e) {
        if (why) *why = e.what();
        return std::nullopt;
    }
}

SaveData SaveManager::LoadGameData(bool* writable) {
    using Status = AtomicFile::Contents::Status;
    if (writable) *writable = true;
    const std::string path = Path();
    AtomicFile::Contents file = AtomicFile::ReadAtMost(path, kMaxFileBytes);
    std::string why;
    switch (file.status) {
    // No file is the normal first run: writable stays true, so a later save can create it.
    case Status::Missing:
        return SaveData{};
    case Status::Unreadable:
        // Intact, as far as anyone knows, and only out of reach: never overwrite it.
        if (writable) *writable = false;
        Log::Error("the save file " + path + " cannot be opened (" + file.error +
                   "); it is left as it is, and this run starts from a new record that is not saved");
        return SaveData{};
    case Status::TooLarge:
        why = file.error;
        break;
    case Status::Ok:
        if (auto data = Decode(file.bytes, &why)) {
            // The fitting changes the loaded copy; the file keeps its old values until the next
            // save.
            FitToGame(*data, path);
            return *data;
        }
        break;
    }
    // Kept for inspection rather than overwritten at the next save.
    std::string error;
    // Reached by files that are too large or do not decode. Once the move succeeds the path is
    // free, so writable stays true and the new record can be saved there.
    const std::string aside = AtomicFile::MoveAside(path, &error);
    if (aside.empty()) {
        // Every damaged file is kept: this one stays where it is, and so nothing is saved over it.
        if (writable) *writable = false;
        Log::Error("the save file " + path + " cannot be read (" + why + ") nor moved aside (" + error +
                   "); it is left as it is, and this run starts from a new record that is not saved");
    } else {
        Log::Error("the save file " + path + " cannot be read (" + why + "); moved it to " + aside +
                   " and starting from a new record");
    }
    return SaveData{};
}

// The record is fully encoded before the write begins.
bool SaveManager::SaveGameData(const SaveData& data) { return AtomicFile::Write(Path(), Encode(data)); }

} // namespace gf

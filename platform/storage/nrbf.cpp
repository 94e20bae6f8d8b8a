/*
 * Turns class, string and array records into bytes, and turns such bytes back into objects keyed
 * by id. The writer appends to one buffer and checks nothing, so the caller must keep the record
 * order that the reader insists on. The reader makes one forward pass over the input: the
 * top-level loop hands each object record to a routine that recurses through member values and
 * array items, adding every finished object to a shared map. Class layouts are remembered by
 * object id so that later records can reuse them, and references are only collected until the end,
 * when each must name a stored object. Any broken rule throws an internal exception, which the
 * entry point turns into an error text.
 */
#include "platform/storage/nrbf.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace gf::nrbf {

// ---------------------------------------------------------------------------------------------
// Writer

void Writer::I32(int32_t v) { U64(static_cast<uint32_t>(v), 4); }

// Low byte first. Only the lowest `size` bytes of `v` are written, so a sign-extended value
// shrinks back to its own width: -2 as a 2-byte number becomes FE FF.
void Writer::U64(uint64_t v, int size) {
    for (int i = 0; i < size; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void Writer::LengthPrefixed(std::string_view s) {
    // 7 bits at a time, low first; the top bit says another byte follows.
    uint32_t n = static_cast<uint32_t>(s.size());
    // For a length of 300 the first byte is 0xAC (the low seven bits, 0x2C, plus the top bit) and
    // the second is 0x02. A length below 128 takes one byte, and an empty string is the single
    // byte 0.
    while (n >= 0x80) {
        U8(static_cast<uint8_t>(n | 0x80));
        n >>= 7;
    }
    U8(static_cast<uint8_t>(n));
    out_.insert(out_.end(), s.begin(), s.end());
}

void Writer::SerializationHeader(int32_t rootId, int32_t headerId, int32_t major, int32_t minor) {
    U8(static_cast<uint8_t>(RecordType::SerializedStreamHeader));
    I32(rootId);
    I32(headerId);
    I32(major);
    I32(minor);
}

void Writer::BinaryLibrary(int32_t libraryId, std::string_view name) {
    U8(static_cast<uint8_t>(RecordType::BinaryLibrary));
    I32(libraryId);
    LengthPrefixed(name);
}

// The caller must follow this record at once with one value per member, in the order of
// `info.members`: a bare Value() for a Primitive member, a whole record for the others. The
// library must have been written with BinaryLibrary() before, because Read() refuses a class whose
// library it has not met yet.
void Writer::ClassWithMembersAndTypes(const ClassInfo& info) {
    U8(static_cast<uint8_t>(RecordType::ClassWithMembersAndTypes));
    I32(info.objectId);
    LengthPrefixed(info.name);
    I32(static_cast<int32_t>(info.members.size()));
    // Names, types and extra type details are three separate runs rather than one entry per
    // member, so these loops cannot be merged. The reader consumes them in the same order.
    for (const auto& m : info.members) LengthPrefixed(m.name);
    for (const auto& m : info.members) U8(static_cast<uint8_t>(m.type));
    for (const auto& m : info.members) {
        switch (m.type) {
        case BinaryType::Primitive:
        case BinaryType::PrimitiveArray: U8(static_cast<uint8_t>(m.primitive)); break;
        case BinaryType::SystemClass: LengthPrefixed(m.className); break;
        case BinaryType::Class:
            LengthPrefixed(m.className);
            I32(m.libraryId);
            break;
        // String, Object, ObjectArray and StringArray members are fully described by their type
        // byte, so nothing is added for them. The reader's ReadAdditionalInfo must keep to the
        // same cases.
        default: break;
        }
    }
    I32(info.libraryId);
}

void Writer::BinaryObjectString(int32_t objectId, std::string_view text) {
    U8(static_cast<uint8_t>(RecordType::BinaryObjectString));
    I32(objectId);
    LengthPrefixed(text);
}

void Writer::MemberReference(int32_t idRef) {
    U8(static_cast<uint8_t>(RecordType::MemberReference));
    I32(idRef);
}

void Writer::ObjectNull() { U8(static_cast<uint8_t>(RecordType::ObjectNull)); }

void Writer::ArraySinglePrimitive(int32_t objectId, PrimitiveType type, std::span<const Primitive> items) {
    U8(static_cast<uint8_t>(RecordType::ArraySinglePrimitive));
    I32(objectId);
    I32(static_cast<int32_t>(items.size()));
    U8(static_cast<uint8_t>(type));
    for (const auto& p : items) {
        // The array's type decides how wide each item is, whatever type the item itself carries:
        // an Int32 item in a Byte array is written as its lowest byte alone. The copy leaves the
        // caller's items untouched.
        Primitive typed = p;
        typed.type = type;
        Value(typed);
    }
}

void Writer::Value(const Primitive& p) {
    switch (p.type) {
    case PrimitiveType::Boolean: U8(p.bits ? 1 : 0); break;
    case PrimitiveType::Byte:
    case PrimitiveType::SByte: U64(p.bits, 1); break;
    case PrimitiveType::Int16:
    case PrimitiveType::UInt16: U64(p.bits, 2); break;
    case PrimitiveType::Int32:
    case PrimitiveType::UInt32:
    case PrimitiveType::Single: U64(p.bits, 4); break;
    case PrimitiveType::Int64:
    case PrimitiveType::UInt64:
    case PrimitiveType::Double:
    case PrimitiveType::TimeSpan:
    case PrimitiveType::DateTime: U64(p.bits, 8); break;
    // Written without a length, since the first UTF-8 byte already tells the reader how many bytes
    // the character has.
    case PrimitiveType::Char: out_.insert(out_.end(), p.text.begin(), p.text.end()); break;
    case PrimitiveType::Decimal:
    case PrimitiveType::String: LengthPrefixed(p.text); break;
    case PrimitiveType::Null: break;
    }
}

void Writer::MessageEnd() { U8(static_cast<uint8_t>(RecordType::MessageEnd)); }

// ---------------------------------------------------------------------------------------------
// Lookups

const Value* Object::Member(std::string_view name) const {
    if (kind != Kind::Class || !classInfo) return nullptr;
    for (size_t i = 0; i < classInfo->members.size() && i < members.size(); ++i)
        if (classInfo->members[i].name == name) return &members[i];
    return nullptr;
}

const Object* Stream::Find(int32_t id) const {
    auto it = objects.find(id);
    return it == objects.end() ? nullptr : &it->second;
}

// An inline object and a reference look the same here, as both carry just an id. Strings are
// objects too: their value is reached through this call and then `text`.
const Object* Stream::Deref(const Value& v) const {
    return v.kind == Value::Kind::Object ? Find(v.objectId) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Reader

namespace {

// Bounds the recursion, and so the call stack, when objects are written inside one another. A
// top-level record has depth 0 and each inline object adds one, so depth 64 is read and 65 is
// refused.
constexpr int kMaxDepth = 64;
constexpr int kMaxRank = 32;
// Null runs cost a few bytes for any number of items; this bounds what they can make us allocate.
constexpr int64_t kMaxNullItems = int64_t{1} << 20;

// Thrown by Parser for any input it will not accept and caught in Read(), so it never leaves this
// source file.
struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// 4 is a gap in PrimitiveType. 17 and 18 (Null and String) pass here because they are real type
// codes; MinSize() returning 0 is what later stops them from being read as raw values.
bool ValidPrimitive(uint8_t t) { return t >= 1 && t <= 18 && t != 4; }

// Fewest bytes a raw value of this type takes; 0 for types that cannot stand as a raw value.
size_t MinSize(PrimitiveType t) {
    switch (t) {
    case PrimitiveType::Boolean:
    case PrimitiveType::Byte:
    case PrimitiveType::SByte:
    case PrimitiveType::Char:
    case PrimitiveType::Decimal: return 1;
    case PrimitiveType::Int16:
    case PrimitiveType::UInt16: return 2;
    case PrimitiveType::Int32:
    case PrimitiveType::UInt32:
    case PrimitiveType::Single: return 4;
    case PrimitiveType::Int64:
    case PrimitiveType::UInt64:
    case PrimitiveType::Double:
    case PrimitiveType::TimeSpan:
    case PrimitiveType::DateTime: return 8;
    default: return 0;
    }
}

// Good for a single Parse() call, which moves the finished Stream out. It keeps a view of the
// caller's bytes, which must stay alive until then, but the strings it builds are copies.
class Parser {
public:
    explicit Parser(std::span<const uint8_t> bytes) : d_(bytes) {}

    Stream Parse() {
        if (Left() == 0) Fail("the stream is empty");
        if (U8() != static_cast<uint8_t>(RecordType::SerializedStreamHeader)) Fail("no stream header");
        s_.rootId = I32();
        s_.headerId = I32();
        s_.majorVersion = I32();
        s_.minorVersion = I32();
        for (;;) {
            if (Left() == 0) Fail("the stream ends before its message end");
            const uint8_t t = U8();
            if (t == static_cast<uint8_t>(RecordType::MessageEnd)) break;
            if (t == static_cast<uint8_t>(RecordType::BinaryLibrary)) {
                ReadLibrary();
                continue;
            }
            ReadObjectRecord(t, 0);
        }
        if (Left() != 0) Fail(std::to_string(Left()) + " bytes after the message end");
        // Done only after the last record, because a reference may come before the object it
        // names, and objects in a cycle cannot all come first.
        for (int32_t id : refs_)
            if (!s_.objects.count(id)) Fail("a reference to object " + std::to_string(id) + ", which the stream lacks");
        if (!s_.Root()) Fail("the root object " + std::to_string(s_.rootId) + " is missing");
        return std::move(s_);
    }

private:
    // The reported position is where reading stopped, not always where the bad value began: a
    // wrong boolean at byte 17 is reported at byte 18, since U8() has already stepped past it.
    [[noreturn]] void Fail(const std::string& why) const {
        throw Refused("at byte " + std::to_string(pos_) + ": " + why);
    }
    size_t Left() const { return d_.size() - pos_; }
    void Need(size_t n, const char* what) const {
        // Compares with what is left instead of adding `n` to `pos_`, so a huge `n` cannot wrap
        // around. Every step forward is checked this way first, which keeps `pos_` within the
        // input and Left() from underflowing.
        if (n > Left()) Fail(std::string(what) + " runs past the end");
    }
    uint8_t U8() {
        Need(1, "a byte");
        return d_[pos_++];
    }
    uint64_t UN(size_t size) {
        Need(size, "a number");
        uint64_t v = 0;
        for (size_t i = 0; i < size; ++i) v |= static_cast<uint64_t>(d_[pos_ + i]) << (8 * i);
        pos_ += size;
        return v;
    }
    int32_t I32() { return static_cast<int32_t>(static_cast<uint32_t>(UN(4))); }
    // A count or length: never negative and never more than the bytes left could hold.
    int32_t Count(size_t bytesEach, const char* what) {
        const int32_t n = I32();
        if (n < 0) Fail(std::string("a negative ") + what);
        if (bytesEach && static_cast<uint64_t>(n) * bytesEach > Left()) Fail(std::string(what) + " larger than the stream");
        return n;
    }
    std::string LengthPrefixed() {
        uint32_t n = 0;
        for (int i = 0;; ++i) {
            const uint8_t b = U8();
            // Four bytes supply 28 bits, so the fifth may add only three more, giving at most 2^31
            // - 1. A value up to 7 also has its top bit clear, so the loop ends here at the latest
            // and the shift never exceeds 28.
            if (i == 4 && b > 0x07) Fail("a string length beyond 2^31");
            n |= static_cast<uint32_t>(b & 0x7F) << (7 * i);
            if (!(b & 0x80)) break;
        }
        Need(n, "a string");
        std::string s(reinterpret_cast<const char*>(d_.data() + pos_), n);
        pos_ += n;
        return s;
    }
    PrimitiveType ReadPrimitiveType() {
        const uint8_t t = U8();
        if (!ValidPrimitive(t)) Fail("unknown primitive type " + std::to_string(t));
        return static_cast<PrimitiveType>(t);
    }
    BinaryType ReadBinaryType() {
        const uint8_t t = U8();
        if (t > 7) Fail("unknown member type " + std::to_string(t));
        return static_cast<BinaryType>(t);
    }

    Primitive ReadPrimitive(PrimitiveType t) {
        Primitive p;
        p.type = t;
        switch (t) {
        case PrimitiveType::Boolean: {
            const uint8_t b = U8();
            if (b > 1) Fail("a boolean that is neither 0 nor 1");
            p.bits = b;
            break;
        }
        // The signed types are widened through their own signed type so that AsInt64() gives the
        // right number: byte 0xFF becomes -1, not 255. Unsigned types and floats take the default
        // branch, which leaves the upper bits zero.
        case PrimitiveType::SByte: p.bits = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int8_t>(U8()))); break;
        case PrimitiveType::Int16: p.bits = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int16_t>(UN(2)))); break;
        case PrimitiveType::Int32: p.bits = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(UN(4)))); break;
        case PrimitiveType::Char: {
            // At the end of the input the lead byte counts as 0, which gives a length of 1 and
            // lets Need() report the missing character. Otherwise the high bits choose the length:
            // 0xC3 starts a 2-byte character, 0xE2 a 3-byte one, while 0x80 starts none and is
            // refused.
            const uint8_t lead = d_.size() > pos_ ? d_[pos_] : 0;
            const size_t n = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
            if (n == 0) Fail("a character that is not UTF-8");
            Need(n, "a character");
            p.text.assign(reinterpret_cast<const char*>(d_.data() + pos_), n);
            pos_ += n;
            break;
        }
        case PrimitiveType::Decimal: p.text = LengthPrefixed(); break;
        default: {
            const size_t size = MinSize(t);
            if (size == 0) Fail("a primitive of a type that has no raw value");
            p.bits = UN(size);
        }
        }
        return p;
    }

    void ReadLibrary() {
        const int32_t id = I32();
        std::string name = LengthPrefixed();
        // emplace() leaves an existing entry alone and says so, which makes a repeated library id
        // an error instead of a silent replacement.
        if (!s_.libraries.emplace(id, std::move(name)).second) Fail("library " + std::to_string(id) + " twice");
    }

    ClassInfo ReadClassInfo() {
        ClassInfo info;
        info.objectId = I32();
        info.name = LengthPrefixed();
        const int32_t n = Count(1, "member count");  // each member name takes at least its length byte
        info.members.resize(static_cast<size_t>(n));
        for (auto& m : info.members) m.name = LengthPrefixed();
        return info;
    }

    // Fills in the members that ReadClassInfo() has just named. All the type bytes come before the
    // first extra detail, hence two loops; the second depends on the types set by the first.
    void ReadMemberTypes(ClassInfo& info) {
        Need(info.members.size(), "the member types");
        for (auto& m : info.members) m.type = ReadBinaryType();
        for (auto& m : info.members) ReadAdditionalInfo(m.type, m.primitive, m.className, m.libraryId);
    }

    void ReadAdditionalInfo(BinaryType type, PrimitiveType& primitive, std::string& className, int32_t& libraryId) {
        switch (type) {
        case BinaryType::Primitive:
        case BinaryType::PrimitiveArray:
            primitive = ReadPrimitiveType();
            // Rejects Null and String here, while the layout is being read, so that
            // ReadClassValues() never meets a raw member of unknown size.
            if (MinSize(primitive) == 0) Fail("a primitive member of a type that has no raw value");
            break;
        case BinaryType::SystemClass: className = LengthPrefixed(); break;
        case BinaryType::Class:
            className = LengthPrefixed();
            libraryId = I32();
            break;
        default: break;
        }
    }

    // The library must already have been read, so its record has to come before the first class
    // that uses it.
    int32_t LibraryOf() {
        const int32_t id = I32();
        if (!s_.libraries.count(id)) Fail("a class of unknown library " + std::to_string(id));
        return id;
    }

    // Refuses a second object with the same id. CheckNewId() may have passed earlier, but an
    // object nested inside this one could have taken the id since, so the test is repeated on
    // insertion.
    void Store(Object o) {
        const int32_t id = o.id;
        if (!s_.objects.emplace(id, std::move(o)).second) Fail("object " + std::to_string(id) + " twice");
    }

    void CheckNewId(int32_t id) const {
        if (s_.objects.count(id)) Fail("object " + std::to_string(id) + " twice");
    }

    // A class, string or array record; returns the object's id.
    int32_t ReadObjectRecord(uint8_t t, int depth) {
        if (depth > kMaxDepth) Fail("objects nested too deeply");
        switch (static_cast<RecordType>(t)) {
        case RecordType::ClassWithId: {
            const int32_t id = I32();
            const int32_t metadataId = I32();
            // The record carries no layout, only the id of an earlier object whose class it
            // shares. The layout is passed on by shared_ptr, so it stays alive even if reading
            // nested objects changes `metadata_`.
            auto it = metadata_.find(metadataId);
            if (it == metadata_.end()) Fail("a class record naming unknown metadata " + std::to_string(metadataId));
            return ReadClassValues(id, it->second, depth);
        }
        case RecordType::SystemClassWithMembers:
        case RecordType::ClassWithMembers:
        case RecordType::SystemClassWithMembersAndTypes:
        case RecordType::ClassWithMembersAndTypes: {
            const auto rt = static_cast<RecordType>(t);
            ClassInfo info = ReadClassInfo();
            info.typed = rt == RecordType::SystemClassWithMembersAndTypes || rt == RecordType::ClassWithMembersAndTypes;
            if (info.typed) ReadMemberTypes(info);
            if (rt == RecordType::ClassWithMembers || rt == RecordType::ClassWithMembersAndTypes) info.libraryId = LibraryOf();
            auto shared = std::make_shared<const ClassInfo>(std::move(info));
            // Registered before the values are read, so a member of the same class can already
            // refer to this layout. A linked list needs that: the second node may sit inline in
            // the first as a ClassWithId record.
            metadata_[shared->objectId] = shared;
            return ReadClassValues(shared->objectId, shared, depth);
        }
        case RecordType::BinaryObjectString: {
            Object o;
            o.kind = Object::Kind::String;
            o.id = I32();
            o.text = LengthPrefixed();
            const int32_t id = o.id;
            Store(std::move(o));
            return id;
        }
        case RecordType::BinaryArray: return ReadBinaryArray(depth);
        case RecordType::ArraySinglePrimitive: {
            Object o = NewArray();
            o.elementType = BinaryType::Primitive;
            const int32_t n = I32();
            o.elementPrimitive = ReadPrimitiveType();
            if (n < 0) Fail("a negative array length");
            o.lengths = {n};
            ReadPrimitiveItems(o, n);
            return StoreArray(std::move(o));
        }
        case RecordType::ArraySingleObject:
        case RecordType::ArraySingleString: {
            Object o = NewArray();
            o.elementType = static_cast<RecordType>(t) == RecordType::ArraySingleString ? BinaryType::String : BinaryType::Object;
            // The length is not held against the bytes left, because a null run of a few bytes can
            // stand for many items. ReadItems() limits the memory instead.
            const int32_t n = Count(0, "array length");
            o.lengths = {n};
            ReadItems(o, n, depth);
            return StoreArray(std::move(o));
        }
        default: Fail("unexpected record type " + std::to_string(t));
        }
    }

    int32_t ReadClassValues(int32_t id, std::shared_ptr<const ClassInfo> info, int depth) {
        CheckNewId(id);
        Object o;
        o.kind = Object::Kind::Class;
        o.id = id;
        o.classInfo = info;
        // An id of 0 means a system class, for which `libraryName` stays empty.
        if (auto lib = s_.libraries.find(info->libraryId); info->libraryId && lib != s_.libraries.end())
            o.libraryName = lib->second;
        o.members.reserve(info->members.size());
        for (const auto& m : info->members) {
            // Only a primitive member with a declared type stands as raw bytes. Everything else,
            // including every member of a record without types, is a record with its own type
            // byte. Passing null to ReadItem() forbids runs of nulls, since one would cover
            // several members.
            if (info->typed && m.type == BinaryType::Primitive) {
                Value v;
                v.kind = Value::Kind::Primitive;
                v.primitive = ReadPrimitive(m.primitive);
                o.members.push_back(std::move(v));
            } else {
                o.members.push_back(ReadItem(depth, nullptr));
            }
        }
        // Stored after its members, so inline children enter the map before their parent. A child
        // pointing back at the parent is no problem: it holds just the id, which Parse() checks at
        // the end.
        Store(std::move(o));
        return id;
    }

    Object NewArray() {
        Object o;
        o.kind = Object::Kind::Array;
        o.id = I32();
        CheckNewId(o.id);
        return o;
    }

    int32_t StoreArray(Object o) {
        const int32_t id = o.id;
        Store(std::move(o));
        return id;
    }

    int32_t ReadBinaryArray(int depth) {
        Object o = NewArray();
        const uint8_t shape = U8();
        if (shape > 5) Fail("unknown array shape " + std::to_string(shape));
        const int32_t rank = I32();
        if (rank < 1 || rank > kMaxRank) Fail("an array rank of " + std::to_string(rank));
        Need(static_cast<size_t>(rank) * 4, "the array lengths");
        int64_t total = 1;
        for (int32_t i = 0; i < rank; ++i) {
            const int32_t len = I32();
            if (len < 0) Fail("a negative array length");
            o.lengths.push_back(len);
            // Cannot overflow: both factors are below 2^31, so the product stays under 2^62, and
            // the check follows every multiplication. Lengths 3 and 4 give 12 items, kept as one
            // flat list; a length of 0 makes the total 0.
            total *= len;
            if (total > std::numeric_limits<int32_t>::max()) Fail("an array of more than 2^31 items");
        }
        if (shape >= 3) {  // offset shapes carry lower bounds
            Need(static_cast<size_t>(rank) * 4, "the array bounds");
            // The lower bounds are stepped over and not kept, so the resulting Object records only
            // the lengths.
            pos_ += static_cast<size_t>(rank) * 4;
        }
        o.elementType = ReadBinaryType();
        std::string className;
        int32_t libraryId = 0;
        // The class name and library of the elements are read merely to move past them; the Object
        // keeps the element type and, for primitives, the primitive type.
        ReadAdditionalInfo(o.elementType, o.elementPrimitive, className, libraryId);
        if (o.elementType == BinaryType::Primitive)
            ReadPrimitiveItems(o, static_cast<int32_t>(total));
        else
            ReadItems(o, static_cast<int32_t>(total), depth);
        return StoreArray(std::move(o));
    }

    void ReadPrimitiveItems(Object& o, int32_t n) {
        const size_t each = MinSize(o.elementPrimitive);
        if (each == 0) Fail("an array of a primitive type that has no raw value");
        // Checked before reserving, so a false length cannot claim memory. With 10 bytes left, an
        // Int32 array may announce 2 items (8 bytes) but not 3 (12 bytes).
        if (static_cast<uint64_t>(n) * each > Left()) Fail("array length larger than the stream");
        o.items.reserve(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) {
            Value v;
            v.kind = Value::Kind::Primitive;
            v.primitive = ReadPrimitive(o.elementPrimitive);
            o.items.push_back(std::move(v));
        }
    }

    void ReadItems(Object& o, int32_t n, int depth) {
        // `n` is just a claim at this point and may be near 2^31. Every item outside a null run
        // takes at least one byte, so the bytes left are a fair cap on the first allocation; the
        // vector grows if null runs need more.
        o.items.reserve(std::min(static_cast<size_t>(n), Left()));
        while (static_cast<int32_t>(o.items.size()) < n) {
            int64_t nulls = 0;
            Value v = ReadItem(depth, &nulls);
            if (nulls == 0) {
                o.items.push_back(std::move(v));
                continue;
            }
            // In an array of 5 with 2 items read, a run of 3 fits and a run of 4 is refused.
            // Testing before the resize keeps the item count from passing `n`.
            if (nulls > n - static_cast<int64_t>(o.items.size())) Fail("a run of nulls past the end of its array");
            // The budget is shared by all arrays of the stream, so many small arrays cannot add up
            // to more than one large one. Single ObjectNull items are not charged, as each costs a
            // byte of input.
            nullBudget_ -= nulls;
            if (nullBudget_ < 0) Fail("too many null items");
            // The added entries are default Values, whose kind is Null.
            o.items.resize(o.items.size() + static_cast<size_t>(nulls));
        }
    }

    // A member value or array item that is a record of its own; `nulls` takes a run of nulls in arrays.
    Value ReadItem(int depth, int64_t* nulls) {
        uint8_t t = U8();
        // Library records may stand directly before the item that needs them. They are not items
        // themselves, so they are taken in here without using up a member or array slot.
        while (t == static_cast<uint8_t>(RecordType::BinaryLibrary)) {
            ReadLibrary();
            t = U8();
        }
        Value v;
        switch (static_cast<RecordType>(t)) {
        case RecordType::ObjectNull: return v;
        case RecordType::MemberReference:
            v.kind = Value::Kind::Object;
            v.objectId = I32();
            // Only noted for now, as the object may still be to come; Parse() looks it up after
            // the last record.
            refs_.push_back(v.objectId);
            return v;
        case RecordType::MemberPrimitiveTyped:
            v.kind = Value::Kind::Primitive;
            v.primitive = ReadPrimitive(ReadPrimitiveType());
            return v;
        case RecordType::ObjectNullMultiple256:
        case RecordType::ObjectNullMultiple: {
            if (!nulls) Fail("a run of nulls outside an array");
            // The two records differ only in the width of the count, one byte or four. Zero must
            // be refused because ReadItems() takes a count of 0 to mean that a single ordinary
            // item was read.
            const int64_t n = t == static_cast<uint8_t>(RecordType::ObjectNullMultiple256) ? U8() : I32();
            if (n <= 0) Fail("an empty or negative run of nulls");
            *nulls = n;
            return v;
        }
        case RecordType::MessageEnd:
        case RecordType::SerializedStreamHeader: Fail("unexpected record type " + std::to_string(t));
        default:
            v.kind = Value::Kind::Object;
            // The object goes into the stream's map and the value keeps its id, exactly as for a
            // reference. This is the step where depth grows.
            v.objectId = ReadObjectRecord(t, depth + 1);
            return v;
        }
    }

    std::span<const uint8_t> d_;
    size_t pos_ = 0;
    Stream s_;
    // Layouts by the id of the object that first carried them, for ClassWithId records. Objects
    // share ownership of their layout, so it outlives the parser.
    std::unordered_map<int32_t, std::shared_ptr<const ClassInfo>> metadata_;
    std::vector<int32_t> refs_;
    int64_t nullBudget_ = kMaxNullItems;
};

} // namespace

// Gives either a stream or an error, never a half-read stream: `r.stream` is assigned only once
// Parse() has returned. Callers should test `stream` before using it.
ReadResult Read(std::span<const uint8_t> bytes) {
    ReadResult r;
    try {
        r.stream = Parser(bytes).Parse();
    } catch (const Refused& e) {
        r.error = e.what();
    } catch (const std::bad_alloc&) {
        // The checks tie allocations to the input's size but do not rule out running short, so
        // that case is reported like a refusal instead of reaching the caller as an exception.
        r.error = "out of memory";
    }
    return r;
}

} // namespace gf::nrbf

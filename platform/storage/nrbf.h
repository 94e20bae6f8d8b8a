#pragma once
// The MS-NRBF binary-formatter stream: a record writer and a reader that builds the object graph.
//
// The reader never trusts the stream: every length and count is checked against the bytes left
// before anything is allocated, nesting is bounded, and references must name objects that exist.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace gf::nrbf {

enum class RecordType : uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
};

enum class BinaryType : uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

enum class PrimitiveType : uint8_t {
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
    Null = 17,
    String = 18,
};

// One primitive value. Integers are kept sign- or zero-extended in `bits`, floats as their bit
// pattern; Char (UTF-8), Decimal and String keep their text.
struct Primitive {
    PrimitiveType type = PrimitiveType::Null;
    uint64_t bits = 0;
    std::string text;

    static Primitive Int32(int32_t v) { return {PrimitiveType::Int32, static_cast<uint64_t>(static_cast<int64_t>(v)), {}}; }
    static Primitive Boolean(bool v) { return {PrimitiveType::Boolean, v ? 1u : 0u, {}}; }
    int64_t AsInt64() const { return static_cast<int64_t>(bits); }
    bool AsBool() const { return bits != 0; }
};

struct MemberInfo {
    std::string name;
    BinaryType type = BinaryType::Primitive;
    PrimitiveType primitive = PrimitiveType::Null;  // Primitive and PrimitiveArray members
    std::string className;                          // SystemClass and Class members
    int32_t libraryId = 0;                          // Class members
};

struct ClassInfo {
    int32_t objectId = 0;
    std::string name;
    std::vector<MemberInfo> members;
    int32_t libraryId = 0;  // 0: a system class
    bool typed = true;      // the record carries the members' types
};

// Writes records in the order the caller gives them; member values of a class follow its record.
class Writer {
public:
    void SerializationHeader(int32_t rootId, int32_t headerId = -1, int32_t major = 1, int32_t minor = 0);
    void BinaryLibrary(int32_t libraryId, std::string_view name);
    void ClassWithMembersAndTypes(const ClassInfo& info);
    void BinaryObjectString(int32_t objectId, std::string_view text);
    void MemberReference(int32_t idRef);
    void ObjectNull();
    void ArraySinglePrimitive(int32_t objectId, PrimitiveType type, std::span<const Primitive> items);
    // A primitive member value of a typed class (no record header).
    void Value(const Primitive& p);
    void MessageEnd();

    const std::vector<uint8_t>& bytes() const { return out_; }
    std::vector<uint8_t> Take() { return std::move(out_); }

private:
    void U8(uint8_t v) { out_.push_back(v); }
    void I32(int32_t v);
    void U64(uint64_t v, int size);
    void LengthPrefixed(std::string_view s);
    std::vector<uint8_t> out_;
};

// A member value or array item as read.
struct Value {
    enum class Kind { Null, Primitive, Object };
    Kind kind = Kind::Null;
    Primitive primitive;   // Kind::Primitive
    int32_t objectId = 0;  // Kind::Object: the object, inline or referenced
};

struct Object {
    enum class Kind { Class, String, Array };
    Kind kind = Kind::Class;
    int32_t id = 0;
    // Class
    std::shared_ptr<const ClassInfo> classInfo;
    std::string libraryName;
    std::vector<Value> members;  // in the order of classInfo->members
    // String
    std::string text;
    // Array
    BinaryType elementType = BinaryType::Object;
    PrimitiveType elementPrimitive = PrimitiveType::Null;
    std::vector<int32_t> lengths;  // one per rank
    std::vector<Value> items;

    const Value* Member(std::string_view name) const;
};

struct Stream {
    int32_t rootId = 0;
    int32_t headerId = 0;
    int32_t majorVersion = 0;
    int32_t minorVersion = 0;
    std::unordered_map<int32_t, std::string> libraries;
    std::unordered_map<int32_t, Object> objects;

    const Object* Find(int32_t id) const;
    const Object* Root() const { return Find(rootId); }
    // The object a value names, or null for a null or primitive value.
    const Object* Deref(const Value& v) const;
};

struct ReadResult {
    std::optional<Stream> stream;
    std::string error;  // why the stream was refused, when it was
};

// Reads one whole stream, header to message end; anything else is refused with a reason.
ReadResult Read(std::span<const uint8_t> bytes);

} // namespace gf::nrbf

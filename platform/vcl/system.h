#pragma once
// The form library's basics: strings, objects, components with owners, exceptions, events.

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/winapi.h"

// The game's strings: 8-bit Windows-1252 text.
using AnsiString = std::string;

class TObject {
 public:
  TObject() = default;
  virtual ~TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
};

// A component is owned by another and destroyed with it, the newest first.
class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;

  TComponent* Owner() const { return owner_; }

 private:
  TComponent* owner_;
  std::vector<TComponent*> components_;
};

class Exception : public std::exception {
 public:
  explicit Exception(AnsiString message) : Message(std::move(message)) {}
  const char* what() const noexcept override { return Message.c_str(); }

  AnsiString Message;
};

// A file that cannot be opened.
class EFOpenError : public Exception {
  using Exception::Exception;
};
// A picture file that is not a valid picture of its kind.
class EInvalidGraphic : public Exception {
  using Exception::Exception;
};
// A JPEG file that cannot be decoded.
class EJPEG : public Exception {
  using Exception::Exception;
};
// An operation that the object's state does not allow.
class EInvalidOperation : public Exception {
  using Exception::Exception;
};

// Modifier keys and mouse buttons held with an input event.
enum class TShiftFlag : std::uint8_t { ssShift = 1, ssAlt = 2, ssCtrl = 4 };
struct TShiftState {
  std::uint8_t bits = 0;
  bool Contains(TShiftFlag flag) const { return (bits & static_cast<std::uint8_t>(flag)) != 0; }
};

using TNotifyEvent = std::function<void(TObject* sender)>;

// The decimal text of a number: a "-" in front of a negative one, no leading zeros.
inline AnsiString IntToStr(int value) {
  return std::to_string(value);
}

// The status the program ends with: 0 unless something went wrong that the player was told of.
extern int ExitCode;

// MulDiv: a * b / c rounded to the nearest integer, halves away from zero.
int MulDiv(int a, int b, int c);

#pragma once
// The flipping full-screen display: the display object, a primary surface with one back buffer,
// device contexts of the back buffer for 2-D drawing, the flip to the screen, and a 256-entry
// palette. Surfaces are 32-bit XRGB pictures of the frame's size; a flip exchanges the front and
// back buffers (so the back buffer then holds the frame shown before) and hands the new front
// buffer to the host. The host decides the outcome of every operation, so that a test can make
// any of them fail.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/host/image.h"
#include "platform/win/winapi.h"

constexpr HRESULT DD_OK = 0;
constexpr HRESULT DDERR_GENERIC = static_cast<HRESULT>(0x80004005);
constexpr HRESULT DDERR_INVALIDPARAMS = static_cast<HRESULT>(0x80070057);
constexpr HRESULT DDERR_INVALIDMODE = static_cast<HRESULT>(0x88760078);
constexpr HRESULT DDERR_NOCOOPERATIVELEVELSET = static_cast<HRESULT>(0x887600D4);
constexpr HRESULT DDERR_NOEXCLUSIVEMODE = static_cast<HRESULT>(0x887601E1);
constexpr HRESULT DDERR_NOTFOUND = static_cast<HRESULT>(0x887600FF);
constexpr HRESULT DDERR_NOTFLIPPABLE = static_cast<HRESULT>(0x8876014C);
constexpr HRESULT DDERR_SURFACEBUSY = static_cast<HRESULT>(0x887601B2);
constexpr HRESULT DDERR_SURFACELOST = static_cast<HRESULT>(0x887601C2);
constexpr HRESULT DDERR_WASSTILLDRAWING = static_cast<HRESULT>(0x8876021C);
constexpr HRESULT DDERR_DCALREADYCREATED = static_cast<HRESULT>(0x8876026C);
constexpr HRESULT DDERR_NODC = static_cast<HRESULT>(0x8876024F);

constexpr DWORD DDSCL_FULLSCREEN = 0x1;
constexpr DWORD DDSCL_EXCLUSIVE = 0x10;
constexpr DWORD DDSD_CAPS = 0x1;
constexpr DWORD DDSD_BACKBUFFERCOUNT = 0x20;
constexpr DWORD DDSCAPS_COMPLEX = 0x8;
constexpr DWORD DDSCAPS_FLIP = 0x10;
constexpr DWORD DDSCAPS_BACKBUFFER = 0x4;
constexpr DWORD DDSCAPS_PRIMARYSURFACE = 0x200;
constexpr DWORD DDPCAPS_8BIT = 0x4;

struct DDSCAPS {
  DWORD dwCaps = 0;
};

struct DDSURFACEDESC {
  DWORD dwSize = 0;
  DWORD dwFlags = 0;
  DWORD dwHeight = 0;
  DWORD dwWidth = 0;
  LONG lPitch = 0;
  DWORD dwBackBufferCount = 0;
  DWORD dwRefreshRate = 0;
  DWORD dwAlphaBitDepth = 0;
  DWORD dwReserved = 0;
  void* lpSurface = nullptr;
  DDSCAPS ddsCaps;
};

struct PALETTEENTRY {
  BYTE peRed = 0;
  BYTE peGreen = 0;
  BYTE peBlue = 0;
  BYTE peFlags = 0;
};

struct GUID;
class IUnknown;
class IDirectDraw;

class IDirectDrawPalette {
 public:
  ULONG AddRef();
  ULONG Release();
  // Copies count entries from base on into entries.
  HRESULT GetEntries(DWORD flags, DWORD base, DWORD count, PALETTEENTRY* entries) const;

 private:
  friend class IDirectDraw;
  explicit IDirectDrawPalette(IDirectDraw* owner) : owner_(owner) {}

  IDirectDraw* owner_;
  ULONG refs_ = 1;
  PALETTEENTRY entries_[256];
};

class IDirectDrawSurface {
 public:
  ULONG AddRef();
  // Releasing the primary surface for the last time releases its back buffer with it.
  ULONG Release();
  HRESULT GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface** attached);
  // A device context for the whole surface; one at a time until ReleaseDC.
  HRESULT GetDC(HDC* dc);
  HRESULT ReleaseDC(HDC dc);
  // Shows the back buffer (flags and override surface are not used).
  HRESULT Flip(IDirectDrawSurface* override_surface, DWORD flags);
  HRESULT Restore();
  HRESULT SetPalette(IDirectDrawPalette* palette);
  IDirectDrawPalette* AttachedPalette() const { return palette_; }

  // The surface's pixels (tests read the back buffer through them).
  const host::Image& Pixels() const {
    MakePixels();
    return image_;
  }

 private:
  friend class IDirectDraw;
  IDirectDrawSurface(IDirectDraw* owner, bool primary);
  ~IDirectDrawSurface();
  // Gives the surface its black pixels unless it has them.
  void MakePixels() const;

  IDirectDraw* owner_;
  bool primary_;
  ULONG refs_ = 1;
  mutable host::Image image_;           // its pixels are made on first need (see MakePixels)
  IDirectDrawSurface* back_ = nullptr;  // primary only
  HDC dc_ = nullptr;
  IDirectDrawPalette* palette_ = nullptr;
};

class IDirectDraw {
 public:
  ULONG AddRef();
  // Releasing the display object for the last time destroys every surface and palette it made.
  ULONG Release();
  HRESULT SetCooperativeLevel(HWND window, DWORD flags);
  // Only the frame's own size is available (800 x 600 at 32, 24, 16 or 8 bits per pixel).
  HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bits_per_pixel);
  // Makes the primary flipping surface with its back buffers (exactly one is supported).
  HRESULT CreateSurface(DDSURFACEDESC* description, IDirectDrawSurface** surface, IUnknown* outer);
  HRESULT CreatePalette(DWORD flags, const PALETTEENTRY* entries, IDirectDrawPalette** palette,
                        IUnknown* outer);

  // How many surfaces and palettes are alive (for tests of their release).
  std::size_t LiveSurfaces() const { return surfaces_.size(); }
  std::size_t LivePalettes() const { return palettes_.size(); }
  // How many display objects are alive in the whole program.
  static int LiveObjects();

 private:
  friend HRESULT DirectDrawCreate(GUID*, IDirectDraw**, IUnknown*);
  friend class IDirectDrawSurface;
  friend class IDirectDrawPalette;
  IDirectDraw();
  ~IDirectDraw();
  void Destroy(IDirectDrawSurface* surface);
  void Destroy(IDirectDrawPalette* palette);

  ULONG refs_ = 1;
  DWORD level_ = 0;
  bool dying_ = false;
  std::vector<IDirectDrawSurface*> surfaces_;
  std::vector<IDirectDrawPalette*> palettes_;
};

using LPDIRECTDRAW = IDirectDraw*;
using LPDIRECTDRAWSURFACE = IDirectDrawSurface*;
using LPDIRECTDRAWPALETTE = IDirectDrawPalette*;

// Makes the display object of the primary display (driver must be null).
HRESULT DirectDrawCreate(GUID* driver, IDirectDraw** direct_draw, IUnknown* outer);

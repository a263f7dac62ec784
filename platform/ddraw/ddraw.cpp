/*
 * Provides a small DirectDraw display on top of the host: an operation changes its object only
 * once its arguments, its state and, where asked, the host allow it. A cooperative level must be
 * set before a display mode or a surface. The display object owns and lists the surfaces and
 * palettes it makes, and the last Release of a palette or primary surface goes back to it through
 * Destroy. A frame is drawn into the back buffer through a device context, which must be released
 * before Flip exchanges the pixels and presents them.
 */
#include "platform/ddraw/ddraw.h"

#include <algorithm>
#include <utility>

#include "platform/host/display_loss.h"
#include "platform/host/host.h"
#include "platform/win/gdi.h"

// Ask passes the host's codes on unchanged, so the two values must be equal for callers to
// recognise a lost surface.
static_assert(DDERR_SURFACELOST == host::kDisplayLost, "the host reports a lost display so");

namespace {

int g_live_objects = 0;

// Callers treat any nonzero result as a failure and return it as it is; only DD_OK, which is 0,
// lets them go on.
HRESULT Ask(host::DisplayOp op) {
  return host::Current().DisplayResult(op);
}

}  // namespace

// --- palette ---

ULONG IDirectDrawPalette::AddRef() {
  return ++refs_;
}

ULONG IDirectDrawPalette::Release() {
  if (refs_ == 0) return 0;
  const ULONG left = --refs_;
  if (left == 0) owner_->Destroy(this);
  return left;
}

HRESULT IDirectDrawPalette::GetEntries(DWORD, DWORD base, DWORD count,
                                       PALETTEENTRY* entries) const {
  // Testing base first keeps the unsigned 256 - base from wrapping. With base 250, a count of 6
  // passes and 10 is refused.
  if (entries == nullptr || base > 256 || count > 256 - base) return DDERR_INVALIDPARAMS;
  std::copy_n(entries_ + base, count, entries);
  return DD_OK;
}

// --- surface ---

IDirectDrawSurface::IDirectDrawSurface(IDirectDraw* owner, bool primary)
    : owner_(owner), primary_(primary) {
  image_.width = host::kFrameWidth;
  image_.height = host::kFrameHeight;
  // The primary surface's pixels are made when something first needs them; at the first flip
  // the back buffer's become its own, so that the first frame reaches the screen before the
  // memory of a second frame is made.
  if (!primary_) MakePixels();
}

void IDirectDrawSurface::MakePixels() const {
  if (image_.pixels.empty()) {
    image_.pixels.assign(static_cast<std::size_t>(image_.width) * image_.height, 0);
  }
}

IDirectDrawSurface::~IDirectDrawSurface() {
  win::DeleteDeviceContext(dc_);
}

ULONG IDirectDrawSurface::AddRef() {
  return ++refs_;
}

ULONG IDirectDrawSurface::Release() {
  // A back buffer can reach a count of 0 and stay alive until its primary goes, so a further
  // Release must not wrap the unsigned count.
  if (refs_ == 0) return 0;
  const ULONG left = --refs_;
  // A back buffer belongs to its chain: it goes when the primary surface goes.
  if (left == 0 && primary_) owner_->Destroy(this);
  return left;
}

HRESULT IDirectDrawSurface::GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface** attached) {
  if (caps == nullptr || attached == nullptr) return DDERR_INVALIDPARAMS;
  *attached = nullptr;
  if (const HRESULT result = Ask(host::DisplayOp::GetAttachedSurface)) return result;
  if (back_ == nullptr || (caps->dwCaps & DDSCAPS_BACKBUFFER) == 0) return DDERR_NOTFOUND;
  // The caller gets a reference of its own and has to release it.
  back_->AddRef();
  *attached = back_;
  return DD_OK;
}

HRESULT IDirectDrawSurface::GetDC(HDC* dc) {
  if (dc == nullptr) return DDERR_INVALIDPARAMS;
  *dc = nullptr;
  // The host is asked before the open context is looked at, so its failure takes precedence over
  // DDERR_DCALREADYCREATED.
  if (const HRESULT result = Ask(host::DisplayOp::GetDC)) return result;
  if (dc_ != nullptr) return DDERR_DCALREADYCREATED;
  MakePixels();
  dc_ = win::CreateDeviceContext(&image_);
  *dc = dc_;
  return DD_OK;
}

HRESULT IDirectDrawSurface::ReleaseDC(HDC dc) {
  // dc_ is null while no context is open, so without the null test a null dc would count as a
  // match.
  if (dc == nullptr || dc != dc_) return DDERR_NODC;
  win::DeleteDeviceContext(dc_);
  dc_ = nullptr;
  return DD_OK;
}

HRESULT IDirectDrawSurface::Flip(IDirectDrawSurface*, DWORD) {
  if (!primary_ || back_ == nullptr) return DDERR_NOTFLIPPABLE;
  if (const HRESULT result = Ask(host::DisplayOp::Flip)) return result;
  // An open context was made on one of these images; exchanging the pixels now would change the
  // memory beneath it.
  if (dc_ != nullptr || back_->dc_ != nullptr) return DDERR_SURFACEBUSY;
  // Only the vectors' storage changes hands, no pixel is copied. If the primary has no pixels yet,
  // the back buffer is left empty here until MakePixels fills it.
  std::swap(image_.pixels, back_->image_.pixels);
  host::Current().Present(image_.pixels.data());
  // The back buffer now holds what the screen showed before: black, the first time.
  back_->MakePixels();
  return DD_OK;
}

HRESULT IDirectDrawSurface::Restore() {
  return Ask(host::DisplayOp::Restore);
}

HRESULT IDirectDrawSurface::SetPalette(IDirectDrawPalette* palette) {
  if (const HRESULT result = Ask(host::DisplayOp::SetPalette)) return result;
  // The new palette is counted before the old one is released: setting the same palette again
  // takes a count of 1 to 2 and back, where the other order would destroy it. A null palette just
  // detaches the old one.
  if (palette != nullptr) palette->AddRef();
  if (palette_ != nullptr) palette_->Release();
  palette_ = palette;
  return DD_OK;
}

// --- display object ---

int IDirectDraw::LiveObjects() {
  return g_live_objects;
}

IDirectDraw::IDirectDraw() {
  ++g_live_objects;
}

IDirectDraw::~IDirectDraw() {
  // The surfaces and palettes are deleted whatever their counts say, so pointers to them end here
  // too. While dying_ is set, Destroy returns at once and cannot alter the lists being walked.
  dying_ = true;
  for (IDirectDrawSurface* surface : surfaces_)
    delete surface;
  for (IDirectDrawPalette* palette : palettes_)
    delete palette;
  --g_live_objects;
}

ULONG IDirectDraw::AddRef() {
  return ++refs_;
}

ULONG IDirectDraw::Release() {
  if (refs_ == 0) return 0;
  // The count is kept in a local because the object no longer exists when it is returned.
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT IDirectDraw::SetCooperativeLevel(HWND window, DWORD flags) {
  if (const HRESULT result = Ask(host::DisplayOp::SetCooperativeLevel)) return result;
  if ((flags & DDSCL_EXCLUSIVE) != 0 && window == nullptr) return DDERR_INVALIDPARAMS;
  level_ = flags;
  return DD_OK;
}

HRESULT IDirectDraw::SetDisplayMode(DWORD width, DWORD height, DWORD bits_per_pixel) {
  if (const HRESULT result = Ask(host::DisplayOp::SetDisplayMode)) return result;
  if ((level_ & DDSCL_EXCLUSIVE) == 0) return DDERR_NOEXCLUSIVEMODE;
  const bool depth_ok =
      bits_per_pixel == 8 || bits_per_pixel == 16 || bits_per_pixel == 24 || bits_per_pixel == 32;
  // The depth is only checked, not stored; it has no effect on the surfaces made later.
  if (width != host::kFrameWidth || height != host::kFrameHeight || !depth_ok) {
    return DDERR_INVALIDMODE;
  }
  return DD_OK;
}

HRESULT IDirectDraw::CreateSurface(DDSURFACEDESC* description, IDirectDrawSurface** surface,
                                   IUnknown* outer) {
  if (surface == nullptr) return DDERR_INVALIDPARAMS;
  *surface = nullptr;
  if (description == nullptr || description->dwSize != sizeof(DDSURFACEDESC) || outer != nullptr) {
    return DDERR_INVALIDPARAMS;
  }
  const DWORD chain = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
  const DWORD needed = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  // Every needed bit must be present; additional bits are accepted.
  if ((description->dwFlags & needed) != needed || (description->ddsCaps.dwCaps & chain) != chain ||
      description->dwBackBufferCount != 1) {
    return DDERR_INVALIDPARAMS;
  }
  // A level set with flags of 0 counts as no level.
  if (level_ == 0) return DDERR_NOCOOPERATIVELEVELSET;
  if (const HRESULT result = Ask(host::DisplayOp::CreateSurface)) return result;
  auto* primary = new IDirectDrawSurface(this, true);
  auto* back = new IDirectDrawSurface(this, false);
  // Both surfaces start with a count of 1, but only the primary is handed out; the back buffer is
  // reached through GetAttachedSurface.
  primary->back_ = back;
  surfaces_.push_back(primary);
  surfaces_.push_back(back);
  *surface = primary;
  return DD_OK;
}

HRESULT IDirectDraw::CreatePalette(DWORD flags, const PALETTEENTRY* entries,
                                   IDirectDrawPalette** palette, IUnknown* outer) {
  if (palette == nullptr) return DDERR_INVALIDPARAMS;
  *palette = nullptr;
  if (entries == nullptr || outer != nullptr || (flags & DDPCAPS_8BIT) == 0) {
    return DDERR_INVALIDPARAMS;
  }
  if (const HRESULT result = Ask(host::DisplayOp::CreatePalette)) return result;
  auto* made = new IDirectDrawPalette(this);
  // The caller's array must hold at least 256 entries, since that many are always copied.
  std::copy_n(entries, 256, made->entries_);
  palettes_.push_back(made);
  *palette = made;
  return DD_OK;
}

void IDirectDraw::Destroy(IDirectDrawSurface* surface) {
  if (dying_) return;
  IDirectDrawSurface* back = surface->back_;
  // Both surfaces leave the list before they are deleted, so the display object's destructor
  // cannot delete them again. Each palette is released while its surface still exists to name it,
  // which destroys the palette if that was its last reference.
  surfaces_.erase(std::remove(surfaces_.begin(), surfaces_.end(), surface), surfaces_.end());
  if (back != nullptr) {
    surfaces_.erase(std::remove(surfaces_.begin(), surfaces_.end(), back), surfaces_.end());
    if (back->palette_ != nullptr) back->palette_->Release();
    delete back;
  }
  if (surface->palette_ != nullptr) surface->palette_->Release();
  delete surface;
}

void IDirectDraw::Destroy(IDirectDrawPalette* palette) {
  if (dying_) return;
  palettes_.erase(std::remove(palettes_.begin(), palettes_.end(), palette), palettes_.end());
  delete palette;
}

HRESULT DirectDrawCreate(GUID* driver, IDirectDraw** direct_draw, IUnknown* outer) {
  if (direct_draw == nullptr) return DDERR_INVALIDPARAMS;
  *direct_draw = nullptr;
  if (driver != nullptr || outer != nullptr) return DDERR_INVALIDPARAMS;
  if (const HRESULT result = Ask(host::DisplayOp::Create)) return result;
  *direct_draw = new IDirectDraw();
  return DD_OK;
}

// Offer to move the app into Applications when it runs from its disk image.
// Placeholder: decides to stay hidden until the install flow is built.

export function InstallPrompt() {
  return null;
}

// Phrases that name the computer and the on-device model. On macOS they name
// the Mac and its built-in model; elsewhere they stay general.

export type PlatformKind = 'mac' | 'other';

export interface Wording {
  /** "this Mac": the machine being scanned, inside a sentence. */
  deviceNoun: string;
  /** "your Mac": the user's machine, possessive. */
  deviceOwnerNoun: string;
  /** Product name of the on-device model. */
  modelName: string;
  /** The on-device model, as a phrase inside a sentence. */
  modelPhrase: string;
  /** The modifier key shown in key caps. */
  modifierKey: string;
}

export const WORDING: Record<PlatformKind, Wording> = {
  mac: {
    deviceNoun: 'this Mac',
    deviceOwnerNoun: 'your Mac',
    modelName: 'Apple Intelligence',
    modelPhrase: 'Apple’s on-device language model',
    modifierKey: '⌘',
  },
  other: {
    deviceNoun: 'this computer',
    deviceOwnerNoun: 'your computer',
    modelName: 'Local AI',
    modelPhrase: 'the on-device language model',
    modifierKey: 'Ctrl+',
  },
};

import { describe, expect, it } from 'vitest';
import { codeDigits, levelFigures, previewUser, profileFormOf, twoFactorStep } from './profileForm';

describe('level figures', () => {
  it.each([
    {
      name: '150 experience, no stored level',
      user: { xp: 150 },
      figures: { level: 2, xpText: '150 XP ', toNextText: '250 to level 3', barMax: 300, barValue: 50 },
    },
    {
      name: 'no experience',
      user: { xp: 0 },
      figures: { level: 1, xpText: '0 XP ', toNextText: '100 to level 2', barMax: 100, barValue: 0 },
    },
    {
      name: 'missing experience',
      user: {},
      figures: { level: 1, xpText: '0 XP ', toNextText: '100 to level 2', barMax: 100, barValue: 0 },
    },
    {
      name: 'a stored level above the experience',
      user: { level: 3, xp: 50 },
      figures: { level: 3, xpText: '50 XP ', toNextText: '850 to level 4', barMax: 500, barValue: 0 },
    },
    {
      name: 'experience past the stored level',
      user: { level: 1, xp: 250 },
      figures: { level: 1, xpText: '250 XP ', toNextText: '0 to level 2', barMax: 100, barValue: 250 },
    },
  ])('$name', ({ user, figures }) => {
    expect(levelFigures(user)).toMatchObject(figures);
  });
});

describe('profile form', () => {
  it('opens with the defaults where the user has none, and cuts an over-long stored bio', () => {
    expect(
      profileFormOf({ id: 'u', displayName: 'Ann', bio: 'x'.repeat(300), accentColor: 'red; background: url(x)' }),
    ).toEqual({
      displayName: 'Ann',
      avatarImage: undefined,
      accentColor: '#62e6bb',
      bio: 'x'.repeat(240),
      theme: 'dark',
    });
  });

  it('previews the typed name with its letters, the chosen picture and accent', () => {
    const form = {
      displayName: 'zed q',
      avatarImage: 'data:image/jpeg;base64,AA',
      accentColor: '#112233',
      bio: '',
      theme: 'light' as const,
    };
    expect(previewUser({ id: 'u', displayName: 'Ann', avatar: 'AN', username: 'ann' }, form)).toMatchObject({
      displayName: 'zed q',
      avatar: 'ZE',
      avatarImage: form.avatarImage,
      accentColor: '#112233',
      username: 'ann',
    });
  });

  it.each([
    ['12a34-56789', '123456'],
    [' 0 1 ', '01'],
    ['abc', ''],
  ])('keeps the digits of %j as %j', (typed, code) => {
    expect(codeDigits(typed)).toBe(code);
  });

  it.each([
    { enabled: true, secret: null, step: 'disable' },
    { enabled: true, secret: 'KEY', step: 'disable' },
    { enabled: false, secret: 'KEY', step: 'enable' },
    { enabled: false, secret: null, step: 'setup' },
  ])('two-factor enabled=$enabled pending=$secret offers $step', ({ enabled, secret, step }) => {
    expect(twoFactorStep(enabled, secret)).toBe(step);
  });
});

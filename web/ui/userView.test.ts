import { describe, expect, it } from 'vitest';
import { accentOf, avatarLetters, badgeOf, presenceOf, safeAvatarImage, tierOf } from './userView';

describe('what of a user record is shown', () => {
  it.each([
    { name: 'an inline picture', image: 'data:image/jpeg;base64,AAAA', shown: true },
    { name: 'a remote address', image: 'https://tracker.example/p.png', shown: false },
    { name: 'script', image: 'javascript:alert(1)', shown: false },
    { name: 'an inline page', image: 'data:text/html,<b>x</b>', shown: false },
    { name: 'upper-case scheme trick', image: ' data:image/png;base64,AA', shown: false },
    { name: 'not text', image: 42, shown: false },
  ])('avatar picture: $name', ({ image, shown }) => {
    expect(safeAvatarImage(image)).toBe(shown ? image : undefined);
  });

  it.each([
    { name: 'a valid colour', color: '#FF8800', accent: '#FF8800' },
    { name: 'lower-case digits', color: '#ff8800', accent: '#ff8800' },
    { name: 'three digits', color: '#f80', accent: '#62e6bb' },
    { name: 'a style injection', color: 'red; background: url(x)', accent: '#62e6bb' },
    { name: 'a named colour', color: 'orange', accent: '#62e6bb' },
    { name: 'none', color: undefined, accent: '#62e6bb' },
  ])('accent: $name', ({ color, accent }) => {
    expect(accentOf({ accentColor: color })).toBe(accent);
  });

  it('badge text and class follow the badge word; no badge shows nothing', () => {
    expect(badgeOf({ badge: 'PIONEER' })).toEqual({ text: '[PIONEER]', modifier: 'pioneer' });
    expect(badgeOf({ badge: 'A "b" <c>' })).toEqual({ text: '[A "b" <c>]', modifier: 'abc' });
    expect(badgeOf({})).toBeNull();
  });

  it.each([
    [undefined, 'Unranked', 'unranked'],
    [{}, 'Unranked', 'unranked'],
    [{ tier: 'Diamond' }, 'Diamond', 'diamond'],
    [{ tier: 'Gold II' }, 'Gold II', 'goldii'],
  ])('tier of %j is %s', (rank, word, modifier) => {
    expect(tierOf(rank)).toEqual({ word, modifier });
  });

  it.each([
    ['online', 'online'],
    ['offline', 'offline'],
    ['in-game', 'in-game'],
    [undefined, 'online'],
    ['x" onmouseover="y', 'online'],
  ])('presence %j has the class suffix %s', (presence, suffix) => {
    expect(presenceOf({ presence })).toBe(suffix);
  });

  it('letters come from the stored avatar, else from the name', () => {
    expect(avatarLetters({ avatar: 'AL', displayName: 'Zed' })).toBe('AL');
    expect(avatarLetters({ displayName: ' ann lee' })).toBe('AN');
    expect(avatarLetters({ username: 'bo' })).toBe('BO');
  });
});

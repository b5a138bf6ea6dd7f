import { Send } from 'lucide-react';
import { useContext, useState, type FormEvent } from 'react';
import type { TableState } from '../types';
import type { TableHandlers } from './handlers';
import { TableNoticeContext } from './tableNotice';

const SHOWN_ENTRIES = 30;

/** The last 30 log entries, newest first, and the chat field. */
export function GameLog({ state, handlers }: { state: TableState; handlers: TableHandlers }) {
  const [text, setText] = useState('');
  const notice = useContext(TableNoticeContext);
  const entries = state.log.slice(-SHOWN_ENTRIES).reverse();
  const send = (event: FormEvent) => {
    event.preventDefault();
    handlers.dispatch({ type: 'CHAT_MESSAGE', playerId: state.localPlayerId, text });
    setText('');
  };
  return (
    <section className="game-log" aria-label="Game log & chat">
      <h2 className="game-log__head">Game log &amp; chat</h2>
      {/* Focusable so a keyboard user can scroll a long log; the entries hold nothing else to focus. */}
      <ol className="game-log__entries scroll-region" tabIndex={0} aria-label="Game log entries">
        {entries.map((entry) => (
          <li key={entry.id}>{entry.message}</li>
        ))}
      </ol>
      {notice}
      <form className="game-log__chat" onSubmit={send}>
        <input
          aria-label="Game chat message"
          placeholder="Message the table"
          maxLength={500}
          value={text}
          onChange={(event) => setText(event.target.value)}
        />
        <button type="submit" aria-label="Send game message" title="Send game message">
          <Send aria-hidden="true" />
        </button>
      </form>
    </section>
  );
}

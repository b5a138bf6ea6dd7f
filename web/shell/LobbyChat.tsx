import { Send } from 'lucide-react';
import { useState, type FormEvent } from 'react';
import type { LobbyMessage } from '../platform/records';

/** The room's chat: messages oldest first and the input. */
export function LobbyChat({ messages, onSend }: { messages: LobbyMessage[]; onSend: (text: string) => void }) {
  const [input, setInput] = useState('');
  const send = (event: FormEvent) => {
    event.preventDefault();
    if (input.trim() === '') return;
    onSend(input);
    setInput('');
  };
  return (
    <aside className="lobby-chat" aria-label="Lobby chat">
      <h2 className="section-title__title">Lobby chat</h2>
      <ol className="lobby-chat__messages">
        {(Array.isArray(messages) ? messages : []).map((message) => (
          <li key={message.id} className="lobby-chat__message">
            <strong>{String(message.author ?? '')}</strong>
            <span>{String(message.text ?? '')}</span>
          </li>
        ))}
      </ol>
      <form className="lobby-chat__form" onSubmit={send}>
        <input
          aria-label="Lobby message"
          value={input}
          placeholder="Message the lobby"
          onChange={(e) => setInput(e.target.value)}
        />
        <button type="submit" className="icon-button" aria-label="Send lobby message">
          <Send size={16} aria-hidden="true" />
        </button>
      </form>
    </aside>
  );
}

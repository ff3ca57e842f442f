// Entry of the interface document: styles, then the root view.

import { render } from 'preact';
import './styles/tokens.css';
import './styles/base.css';
import './styles/animations.css';
import './styles/app.css';
import './styles/dark.css';
import { windowFrame } from './bridge';
import { AppView } from './views/AppView';

// Styles that depend on who draws the title bar (see windowFrame).
document.documentElement.dataset.frame = windowFrame();

render(<AppView />, document.getElementById('app')!);

// Entry of the interface document: styles, then the root view.

import { render } from 'preact';
import './styles/tokens.css';
import './styles/base.css';
import './styles/animations.css';
import './styles/app.css';
import { AppView } from './views/AppView';

render(<AppView />, document.getElementById('app')!);

"""Names from files, typed into cadhost on a pseudo-terminal as a person
does (see terminal_sessions.py for the harness): a file whose name holds
control characters (an escape sequence that clears the screen, one that asks
the terminal for an answer, a bell) is shown with them escaped, in the
import dialog's rows and in the import's own messages on the command line,
and so is it in the transcript. Nothing of it reaches the terminal as a
control: the screen holds no Esc and no bell at all.

usage: terminal_names.py CADHOST VARNEL SOURCE_DIR
"""
import os
import shutil
import sys

from terminal_sessions import Failure, run_in_temporary_folder, run_session, support_and_example

CLEARS = 'ev\x1b[2Jil.gml'       # clears the screen
ASKS = 'q\x1b[6n\x07.gml'        # asks where the cursor is, rings the bell
CLEARS_SHOWN = 'ev\\e[2Jil.gml'
ASKS_SHOWN = 'q\\e[6n\\007.gml'


def names(cadhost, varnel, source, tmp, env):
    support, example = support_and_example(source, tmp)
    osmm, csv = os.path.join(tmp, 'osmm'), os.path.join(tmp, 'csv')
    os.mkdir(osmm)
    os.mkdir(csv)
    # One file the import reads, and one it leaves out with its name said.
    shutil.copy(os.path.join(example, 'example-topo.gml'), os.path.join(osmm, CLEARS))
    with open(os.path.join(osmm, ASKS), 'w') as f:
        f.write('not GML\n')
    transcript = os.path.join(tmp, 'transcript.txt')
    steps = [
        (['Command: '], 'lwhgmlin'),
        (['Select files individually?'], '!answer no'),
        (['Select MasterMap files folder.'], '!answer ' + osmm),
        (['Skipped ', ASKS_SHOWN, CLEARS_SHOWN, 'Actions now:'], '!dlg_click 1'),
        (['Answer: !answer FOLDER'], '!answer ' + csv),
        (['Command: '], 'quit'),
        (['Quit and drop them?'], '!answer yes'),
    ]
    argv = [cadhost, '--addin', varnel, '--support', support, '--registry', 'registry.txt',
            '--transcript', transcript]
    screen = run_session('the names session', argv, tmp, env, steps)
    for control, what in (('\x1b', 'an Esc'), ('\x07', 'a bell')):
        if control in screen:
            raise Failure('the screen was sent %s: %r' % (what, screen))
    with open(transcript, encoding='utf-8') as f:
        written = f.read()
    if '\x1b' in written or '\x07' in written:
        raise Failure('the transcript holds a control character: %r' % written)
    if ASKS_SHOWN not in written:
        raise Failure('the transcript does not name %r' % ASKS_SHOWN)


def main():
    cadhost, varnel, source = sys.argv[1:4]
    return run_in_temporary_folder(lambda tmp, env: names(cadhost, varnel, source, tmp, env),
                                   'names holding control characters were shown escaped')


if __name__ == '__main__':
    sys.exit(main())

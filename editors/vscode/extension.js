// The Tarnwell extension: a client of tarnwell --lsp for the files of Visual Basic, VBA and
// VBScript. Everything it shows comes from the program; the extension starts it and restarts it
// when its path is changed.
'use strict';
const vscode = require('vscode');
const { LanguageClient } = require('vscode-languageclient/node');

// The project's files whose change can change what an open file's calls go to.
const watched = '**/*.{bas,cls,frm,ctl,dob,pag,dsr,vb,vbs,wsf,hta,vbp,vbg,mak,vbproj}';

let client;

function start() {
    const command = vscode.workspace.getConfiguration('tarnwell').get('path') || 'tarnwell';
    const server = { command, args: ['--lsp'] };
    client = new LanguageClient('tarnwell', 'Tarnwell', { run: server, debug: server }, {
        documentSelector: [
            { scheme: 'file', language: 'vb' },
            { scheme: 'file', language: 'vbscript' },
        ],
        synchronize: { fileEvents: vscode.workspace.createFileSystemWatcher(watched) },
    });
    return client.start();
}

async function activate(context) {
    context.subscriptions.push(vscode.workspace.onDidChangeConfiguration(async (event) => {
        if (!event.affectsConfiguration('tarnwell.path'))
            return;
        if (client)
            await client.stop();
        await start();
    }));
    await start();
}

function deactivate() {
    return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };

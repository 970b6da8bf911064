;;; Emacs' eglot as the language server's client, in batch: the module $MODULE opened under
;;; tarnwell --lsp; its diagnostics (as flymake holds them) and a hover on line $HOVER_LINE are
;;; printed one line each, and the buffer with "fix all" applied is written to $FIXED.
(package-initialize)
(require 'eglot)
(define-derived-mode vb-mode prog-mode "VB")
(add-to-list 'auto-mode-alist '("\\.bas\\'" . vb-mode))
(add-to-list 'eglot-server-programs `(vb-mode . (,(getenv "TARNWELL") "--lsp")))
;; The module's folder is its project.
(setq project-find-functions (list (lambda (dir) (cons 'transient (file-name-directory dir)))))
(find-file (getenv "MODULE"))
;; eglot-ensure waits for a command, which batch mode never runs.
(apply #'eglot (eglot--guess-contact))
(let ((deadline (+ (float-time) 30)))
  (while (and (< (float-time) deadline) (not (flymake-diagnostics)))
    (accept-process-output nil 0.05)))
(dolist (d (sort (flymake-diagnostics) (lambda (a b) (< (flymake-diagnostic-beg a) (flymake-diagnostic-beg b)))))
  (princ (format "diagnostic %d %s\n" (line-number-at-pos (flymake-diagnostic-beg d)) (flymake-diagnostic-text d))))
(goto-char (point-min))
(forward-line (1- (string-to-number (getenv "HOVER_LINE"))))
(forward-char 6)
(let ((hover (jsonrpc-request (eglot-current-server) :textDocument/hover (eglot--TextDocumentPositionParams))))
  (princ (format "hover %s\n" (replace-regexp-in-string "\n" " | " (plist-get (plist-get hover :contents) :value)))))
(eglot-code-actions (point-min) (point-max) "source.fixAll.tarnwell" t)
(write-region nil nil (getenv "FIXED"))
(kill-emacs 0)

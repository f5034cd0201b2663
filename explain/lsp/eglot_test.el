;;; eglot_test.el --- pexolin-explain --lsp in Emacs with eglot, in batch.
;; As a user meets it: a clean CR LF file has no diagnostic; an LF file has
;; the cause on line 1 and the stop until it is saved with CR LF; hover; a
;; quick fix; a typo.  Run by editors_test.sh, which makes the files in
;; $TEST_DIR.
(require 'eglot)
(require 'flymake)

(define-derived-mode pexolin-mode fundamental-mode "pexolin")
(add-to-list 'auto-mode-alist '("\\.in\\'" . pexolin-mode))
(add-to-list 'eglot-server-programs
             `(pexolin-mode ,(getenv "PEXOLIN_EXPLAIN") "--lsp"))
(setq eglot-send-changes-idle-time 0.05)

(defvar test-dir (file-name-as-directory (getenv "TEST_DIR")))
(defvar failures nil)
(defvar published 0 "publishDiagnostics received")
(advice-add 'eglot-handle-notification :after
            (lambda (_server method &rest _)
              (when (eq method 'textDocument/publishDiagnostics) (setq published (1+ published)))))

(defun check (ok what)
  (unless ok (push what failures)))

(defun wait-until (predicate)
  "Waits up to 10 s for PREDICATE; its last value.  Batch Emacs is never
idle, so what eglot sends once the user pauses is sent here."
  (let ((end (+ (float-time) 10)) value)
    (while (and (not (setq value (funcall predicate))) (< (float-time) end))
      (when eglot--managed-mode (eglot--signal-textDocument/didChange))
      (accept-process-output nil 0.05))
    value))

(defun error-p (d)
  (eq (flymake--severity (flymake-diagnostic-type d)) (flymake--severity :error)))

(defun diagnostics ()
  (flymake-diagnostics (point-min) (point-max)))

(defun codes ()
  (mapconcat (lambda (d) (format "%s:%s" (flymake-diagnostic-type d)
                                 (flymake-diagnostic-text d)))
             (diagnostics) "; "))

(defun open (name)
  (find-file (concat test-dir name))
  (unless (eglot-current-server)
    (apply #'eglot (eglot--guess-contact)))
  (check (wait-until #'eglot-current-server) (concat name ": eglot did not connect"))
  (flymake-start))

(defun line-of (d)
  (line-number-at-pos (flymake-diagnostic-beg d)))

;; A clean file, CR LF on disk: eglot's buffer has LF alone, yet no diagnostic.
(open "clean.in")
(check (wait-until (lambda () (> published 0))) "clean.in: no diagnostics came")
(check (null (diagnostics)) (concat "clean.in has diagnostics: " (codes)))

;; Hover on the selected cost of edge line 1.
(goto-char (point-min))
(forward-line 1)
(forward-char 4)
(let* ((reply (jsonrpc-request (eglot-current-server) :textDocument/hover
                               (eglot--TextDocumentPositionParams)))
       (words (plist-get (plist-get reply :contents) :value)))
  (check (and words (string-search "selected cost (third number) of edge line 1: 9" words))
         (format "hover on a cost: %S" words)))

;; A typo: an error appears, and goes once mended.
(insert "o")
(check (wait-until (lambda () (seq-some #'error-p
                                        (diagnostics))))
       "the typo brought no error")
(delete-char -1)
(check (wait-until (lambda () (null (diagnostics)))) (concat "the mended typo left: " (codes)))

;; An LF file: the cause on line 1 and the stop, gone once saved with CR LF.
(open "lf.in")
(check (wait-until
        (lambda ()
          (and (seq-some (lambda (d) (and (= (line-of d) 1)
                                          (string-search "fileformat=dos"
                                                         (flymake-diagnostic-text d))))
                         (diagnostics))
               (seq-some #'error-p (diagnostics)))))
       (concat "lf.in: no LF cause on line 1 and stop: " (codes)))
(set-buffer-file-coding-system 'dos)
(set-buffer-modified-p t)
(save-buffer)
(check (wait-until (lambda () (null (diagnostics))))
       (concat "lf.in saved with CR LF still has: " (codes)))

;; A Ctrl-Z inside a line: its quick fix removes it, and its diagnostic goes.
(open "mark.in")
(check (wait-until (lambda () (diagnostics))) "mark.in: no diagnostics")
(goto-char (point-min))
(forward-line 1)
(let ((actions (eglot-code-actions (line-beginning-position) (line-end-position) "quickfix")))
  (check actions "mark.in: no quick fix offered")
  (when actions
    (eglot--apply-workspace-edit (plist-get (car actions) :edit))
    (check (not (string-search "\032" (buffer-string))) "mark.in: the Ctrl-Z is still there")
    (check (wait-until (lambda () (not (seq-some (lambda (d) (string-search
                                                              "Ctrl-Z"
                                                              (flymake-diagnostic-text d)))
                                                 (diagnostics)))))
           (concat "mark.in: its diagnostic stayed: " (codes)))))

(when failures
  (message "%s" (mapconcat #'identity (reverse failures) "\n"))
  (kill-emacs 1))
(kill-emacs 0)

;;; eglot_client.el --- Emacs's eglot on a QVX Basic buffer, as the README sets it up.
;; Driven by eglot_test.py: completion of "le", "chr", "len", "dht." and
;; "dht.h" through completion-at-point, and xref-find-definitions' backend on
;; GOTO. The answers go to $QVX_RESULTS as JSON.
(require 'package)
(package-initialize)
(require 'eglot)
(require 'json)

(define-derived-mode qvxbasic-mode prog-mode "QVX Basic"
  (modify-syntax-entry ?$ "_")
  (modify-syntax-entry ?. "_")
  (setq-local completion-ignore-case t))

(let* ((cli (getenv "QVX_CLI"))
       (folder (file-name-as-directory (getenv "QVX_FOLDER")))
       (results (list))
       (eglot-sync-connect t))
  (condition-case err
      (progn
        (find-file (expand-file-name "test.bas" folder))
        (qvxbasic-mode)
        (eglot '(qvxbasic-mode) (cons 'transient folder) 'eglot-lsp-server
               (list cli "--folder" folder "lsp") "qvxbasic")
        (unless (eglot-current-server) (error "no server"))
        ;; Each typed word completed where it stands; what the buffer then holds.
        (dolist (typed '("le" "chr" "len" "dht." "dht.h"))
          (erase-buffer)
          (insert "x = " typed)
          (let* ((capf (eglot-completion-at-point))
                 (word (buffer-substring-no-properties (nth 0 capf) (nth 1 capf)))
                 (found (all-completions word (nth 2 capf))))
            (completion-at-point)
            (push (cons typed (list (cons 'word word)
                                    (cons 'candidates (vconcat (sort found #'string<)))
                                    (cons 'text (buffer-substring-no-properties
                                                 (point-min) (point-max)))))
                  results)))
        (erase-buffer)
        (insert "10 GOTO 20")
        (goto-char 5)
        ;; eglot sends changes when Emacs is idle; a batch run never is.
        (eglot--signal-textDocument/didChange)
        (let* ((backend (xref-find-backend))
               (places (xref-backend-definitions
                        backend (xref-backend-identifier-at-point backend))))
          (push (cons "definitions"
                      (vconcat (mapcar (lambda (item)
                                         (let ((location (xref-item-location item)))
                                           (list (cons 'file (xref-location-group location))
                                                 (cons 'line (xref-location-line location)))))
                                       places)))
                results))
        (set-buffer-modified-p nil)
        (eglot-shutdown (eglot-current-server)))
    (error (push (cons "error" (format "%S" err)) results)))
  (with-temp-file (getenv "QVX_RESULTS")
    (insert (json-encode results))))

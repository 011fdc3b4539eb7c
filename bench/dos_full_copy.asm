; The screen work of the game as a plain DOS program, for DOSBox to run beside
; paddle13 in the benchmark: mode 13h, and at the start of every vertical
; retrace a whole 64,000-byte frame copied to video memory, a square moving in
; it, so that every frame differs; a key ends it in text mode.
;   nasm -f bin -o FULLCOPY.COM dos_full_copy.asm
        org 100h

        mov ax, 13h
        int 10h
        mov ax, cs
        add ax, 1000h                   ; the frame, 64 KB past the program
        mov [frame], ax

        mov es, ax                      ; a background of diagonal colour bands
        xor di, di
        xor dx, dx                      ; row
.row:   xor bx, bx                      ; column
.col:   mov al, bl
        add al, dl
        shr al, 3
        and al, 0Fh
        stosb
        inc bx
        cmp bx, 320
        jb .col
        inc dx
        cmp dx, 200
        jb .row

        call square                     ; drawn with XOR: a second time takes it away
next:   mov es, [frame]                 ; the square one pixel further each frame
        call square
        mov ax, [pos]
        inc ax
        cmp ax, 312
        jb .keep
        xor ax, ax
.keep:  mov [pos], ax
        call square

        mov dx, 3DAh                    ; the start of the next vertical retrace
.out:   in al, dx
        test al, 8
        jnz .out
.in:    in al, dx
        test al, 8
        jz .in

        push ds                         ; the whole frame to the screen
        mov ds, [cs:frame]
        xor si, si
        mov ax, 0A000h
        mov es, ax
        xor di, di
        mov cx, 32000
        rep movsw
        pop ds

        mov ah, 1                       ; a key ends it
        int 16h
        jz next
        xor ah, ah
        int 16h
        mov ax, 3
        int 10h
        mov ax, 4C00h
        int 21h

square: mov di, 96 * 320
        add di, [pos]
        mov cx, 8
.line:  push cx
        mov cx, 8
.pixel: xor byte [es:di], 0Fh
        inc di
        loop .pixel
        add di, 320 - 8
        pop cx
        loop .line
        ret

frame:  dw 0
pos:    dw 0

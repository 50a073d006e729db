#pragma once
// Diálogos sem janela numa thread de trabalho (definido com o apresentador,
// em QuorApresentador.cpp).

// Enquanto existe, os diálogos pedidos na thread que o criou não abrem janela
// nem chegam ao apresentador atual: as mensagens vão para a saída de erro e
// toda pergunta fica sem resposta (cancelada), como sem a biblioteca das
// telas. É o que uma thread de trabalho usa em volta de código que pode
// avisar o usuário (uma janela só abre na thread da interface).
class TSemDialogosNestaThread {
public:
    TSemDialogosNestaThread();
    ~TSemDialogosNestaThread();
    TSemDialogosNestaThread(const TSemDialogosNestaThread&) = delete;
    TSemDialogosNestaThread& operator=(const TSemDialogosNestaThread&) = delete;
};

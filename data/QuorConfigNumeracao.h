#pragma once
// Série e próximo número de cada modelo fiscal (55, 57, 58, 65 e 67), na
// tabela CONFIG.

class IConfigNumeracao {
public:
    virtual ~IConfigNumeracao() = default;

    // Série e próximo número de cada modelo. Os modelos avançam o número no
    // banco pelo contador; a memória só muda pelo setter e por CarregaConfig.
    virtual int GetNFSerie55() = 0;
    virtual void SetNFSerie55(int valor) = 0;
    virtual int GetNFNumero55() = 0;
    virtual void SetNFNumero55(int valor) = 0;
    virtual int GetNFSerie65() = 0;
    virtual void SetNFSerie65(int valor) = 0;
    virtual int GetNFNumero65() = 0;
    virtual void SetNFNumero65(int valor) = 0;
    virtual int GetNFSerie57() = 0;
    virtual void SetNFSerie57(int valor) = 0;
    virtual int GetNFNumero57() = 0;
    virtual void SetNFNumero57(int valor) = 0;
    virtual int GetNFSerie58() = 0;
    virtual void SetNFSerie58(int valor) = 0;
    virtual int GetNFNumero58() = 0;
    virtual void SetNFNumero58(int valor) = 0;
    virtual int GetNFSerie67() = 0;
    virtual void SetNFSerie67(int valor) = 0;
    virtual int GetNFNumero67() = 0;
    virtual void SetNFNumero67(int valor) = 0;
    // Só a memória do próximo número do modelo (55, 57, 58, 65 ou 67), sem
    // gravar o CONFIG: para quem já avançou o contador no banco e não pode
    // escrever por cima do que outra estação reservou nesse meio tempo.
    virtual void LembraNFNumero(int modelo, int valor) = 0;
    // Próximo número do modelo lido agora do banco (também fica na memória).
    virtual int RecarregaNFNumero(int modelo) = 0;
    // Grava o próximo número do modelo só se o do banco ainda é `esperado`
    // (ninguém o avançou desde que foi lido). Em `atual`, o número do banco.
    virtual bool TrocaNFNumero(int modelo, int esperado, int novo, int& atual) = 0;
};

#pragma once
// Fluxos da entrada de XML no estoque que o usuário vê: importar um ou vários
// XMLs com o relatório de cada arquivo, confirmar e dar entrada, estornar,
// excluir, imprimir o DANFE da nota do fornecedor e abrir as telas da lista
// e dos itens de uma nota.
#include <memory>

class IEntradaXmlController {
public:
    virtual ~IEntradaXmlController() = default;
    virtual void AbreLista() = 0;
    virtual void AbreItens() = 0;
    virtual IEntradaXmlController& DefinirID(int id) = 0;
    // true quando ao menos uma nota entrou.
    virtual bool Importa() = 0;
    virtual bool AdicionaEstoque(int id) = 0;
    virtual bool EstornaEstoque(int id) = 0;
    virtual bool Exclui(int id) = 0;
    virtual void ImprimeDANFE(int id) = 0;
    // Pergunta à SEFAZ a situação da nota pela chave e grava o que ela
    // respondeu (a autorização só da versão guardada); true quando mudou.
    virtual bool ConsultaSefaz(int id) = 0;
};

std::shared_ptr<IEntradaXmlController> NovoEntradaXmlController();

#pragma once
// Importação de NF-e e NFC-e de arquivos XML (NFe, nfeProc, procNFe).
//
// Documento PRÓPRIO (emitente = CNPJ/CPF da empresa): volta para a tabela
// como está na SEFAZ (mesma chave, número, protocolo, situação e XML), só
// com a assinatura que foi à SEFAZ conferida. O arquivo do cancelamento ao
// lado ("<chave>_cancelada.xml" ou "<chave>-nfe-cancelada.xml", os nomes que
// o sistema grava) faz a nota autorizada entrar cancelada depois de
// conferidos a chave, o evento, a situação e a assinatura; recusado, fica de
// lado com o motivo no aviso e a nota entra autorizada.
// Documento de TERCEIRO: vira um rascunho de devolução (NF-e 55) com a
// numeração da empresa, o emitente como cliente, os itens casados com o
// cadastro de produtos (ou cadastrados na hora) e a referência à nota de
// origem.
//
// Nada aqui mostra diálogo (fora os avisos da gravação do cabeçalho): o
// resultado de cada arquivo vai no registro de retorno.
#include <QString>
#include <memory>

// Resultado da importação de um arquivo.
struct TRetornoImportNF {
    bool Sucesso = false;       // tudo gravado e confirmado
    bool Propria = false;       // documento da própria empresa
    int ID = 0;                 // NF.ID criado
    int Modelo = 0;             // 55 ou 65 do arquivo; 55 numa devolução
    QString Serie;              // série do arquivo; a do rascunho numa devolução
    int Numero = 0;             // nNF do arquivo; o número do rascunho numa devolução
    QString Chave;              // chave do arquivo
    int Situacao = 0;           // NF.SITUACAO dada à nota
    int cStat = 0;              // cStat do protocolo (0 sem protocolo)
    int Itens = 0;              // linhas de item (det) do arquivo
    int ProdutosNovos = 0;      // produtos cadastrados pela importação
    int ProdutosAproveitados = 0; // itens casados com um produto que já existia
    int IDCliente = 0;          // cliente da nota (1 = consumidor padrão)
    bool ClienteNovo = false;   // cliente cadastrado pela importação
    bool ReferenciaCriada = false; // a devolução recebeu a referência à chave importada
    QString Mensagem;           // a linha mostrada ao usuário
    QString Aviso;              // o arquivo do cancelamento deixado de lado (também no fim da Mensagem)
};

class INFImportModel {
public:
    virtual ~INFImportModel() = default;
    // Zera o registro.
    virtual void limpaRetorno(TRetornoImportNF& retorno) = 0;
    // Importa um arquivo; o resultado é o Sucesso do registro. Erro do banco
    // na gravação do cabeçalho sobe ao chamador (o registro fica sem sucesso).
    virtual bool importaXML(const QString& arquivoXML, TRetornoImportNF& retorno) = 0;
};

std::shared_ptr<INFImportModel> NovoNFImportModel();

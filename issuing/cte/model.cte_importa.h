#pragma once
// Importação de XML de CT-e e CT-e OS da própria empresa: o documento que a
// SEFAZ autorizou (ou cancelou) volta para a tabela CTE como está lá, com a
// mesma chave, série, número, protocolo e situação, e com os grupos filhos
// (componentes, quantidades de carga, documentos transportados e documentos
// anteriores). CT-e de terceiro, sem protocolo, de outro leiaute ou modal e
// chave ou número já cadastrados são recusados.
//
// Um modelo por arquivo. Nada aqui mostra diálogo (fora os avisos da
// gravação do cabeçalho pelo modelo de CT-e): o resultado de cada arquivo vai
// no registro de retorno.
#include <QDate>
#include <QString>
#include <memory>

// Resultado da importação de um arquivo.
struct TRetornoImportCT {
    bool Sucesso = false;     // o CT-e foi importado
    bool Terceiro = false;    // recusado por ser de outra empresa
    int ID = 0;               // CTE.ID da linha nova
    int Modelo = 0;           // mod do arquivo
    int Serie = 0;            // serie do arquivo
    int Numero = 0;           // nCT do arquivo
    QDate DataEmissao;        // dia de dhEmi, no fuso do próprio documento
    QString Chave;            // chave de acesso (44 dígitos) do Id de infCte
    int Situacao = 0;         // 2 autorizado ou 4 cancelado
    int cStat = 0;            // do protocolo do arquivo, depois do cancelamento
    int QtdComponentes = 0;   // linhas de CTE_COMP gravadas
    int QtdCargas = 0;        // linhas de CTE_CARGA gravadas
    int QtdDocumentos = 0;    // linhas de CTE_DOC gravadas
    int QtdDocumentosAnteriores = 0; // linhas de CTE_DOC_ANT gravadas
    int QtdRecusadas = 0;     // linhas de grupo que não passaram na crítica
    bool TomadorCopiado = false; // o tomador veio de outra parte do documento
    QString Aviso;            // o arquivo de cancelamento deixado de lado e por quê
    QString ArquivoCancelamento; // o arquivo de cancelamento aceito (caminho completo)
    bool SoCancelamento = false; // o arquivo é o evento de cancelamento de um CT-e, não o CT-e
    QString Mensagem;         // resultado ou motivo da recusa
};

class ICTImportModel {
public:
    virtual ~ICTImportModel() = default;
    // Zera o registro (false, 0 ou vazio).
    virtual void LimpaRetorno(TRetornoImportCT& retorno) = 0;
    // Importa um arquivo; devolve o Sucesso do registro. Erro do banco na
    // gravação do cabeçalho sobe ao chamador.
    virtual bool ImportaArquivo(const QString& arquivo, TRetornoImportCT& retorno) = 0;
};

std::shared_ptr<ICTImportModel> NovoCTImportModel();

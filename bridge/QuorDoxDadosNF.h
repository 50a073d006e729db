#pragma once
// O que a conferência (ValidaNF) e a montagem (PreencheNFe) de uma NF leem do
// banco, lido de uma vez numa só conexão e transação: cada leitura à parte
// abriria a sua, e o início de cada transação é uma gravação síncrona no banco.
#include "issuing/nfe/model.nf.h"
#include "issuing/nfe/model.nf_envio.h"

#include <QStandardItemModel>
#include <QStringList>

#include <memory>
#include <vector>

class INFItem;
class TDoxNFe;
class TQuorDB;

// As listas dos filhos da nota, com as colunas do get de cada modelo.
struct TListasNF {
    QStandardItemModel Pag, Dup, Ref, Vol, IBPT;
    // Responsável técnico do CONFIG (RespTecConfigurado); vazio: lido na montagem.
    QStringList RespTec;
};

struct TDadosNF {
    std::shared_ptr<INF> NF;   // registro vazio (ID 0) quando a nota não existe
    TVersaoNF Versao;
    std::vector<std::shared_ptr<INFItem>> Itens;
    TListasNF Listas;
    // Token do CSRT do ambiente atual (CSRTConfigurado), lido junto.
    QString CSRT;
    // O código numérico da chave guardado na nota e as versões dela ainda
    // sem desfecho, lidos na mesma transação.
    TEnviosAbertosNF Envios;
    // A versão montada, assinada e gravada na transação que fez a nota (a
    // venda do caixa), ainda não enviada (ID 0: nenhuma): a transmissão manda
    // exatamente ela, sem montar nem assinar de novo.
    TEnvioNF Registrada;
    // O componente com o documento dessa versão já assinado, para o envio não
    // montá-lo de novo (nulo: o envio carrega o texto gravado).
    std::shared_ptr<TDoxNFe> Assinado;
    // Da gravação da versão ao fim do envio, a nota fica tomada por uma
    // operação deste processo (a retomada em segundo plano não a pega).
    std::shared_ptr<TPosseNoProcesso> Posse;
};

// Lê a nota do ID, as versões abertas dela e as configurações que a
// transmissão usa (responsável
// técnico e CSRT, por último: uma falha ali só os deixa vazios, como na
// leitura à parte); sem a nota, só o registro vazio. Erro do banco: como nos
// modelos (EQuor com o local e a frase).
std::unique_ptr<TDadosNF> LeDadosNF(int id);
// O mesmo na transação do db de quem chama (usa db.Query e não confirma):
// quem acabou de gravar a nota lê tudo antes de confirmar, sem abrir outra
// transação só para a transmissão que vem logo a seguir.
void LeDadosNFNaTransacao(TQuorDB& db, int id, TDadosNF& dados);
// O mesmo para a NF que acabou de nascer na transação do db (a da venda,
// gravada com os itens e os pagamentos): ela ainda não tem versão enviada,
// cNF, duplicata, referência nem volume, e nada disso é lido.
void LeDadosNFNovaNaTransacao(TQuorDB& db, int id, TDadosNF& dados);
